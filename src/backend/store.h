#pragma once
// What the cloud functions keep, independent of where, in two parts that may live apart:
// the table (items by uid/ctg, links, sign-ins, unique nicknames) and the rankings (best
// time per player on each board). Every write is atomic on its own: a crash keeps it
// whole or not at all.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// One table item: its keys, its other attributes as a JSON object text, and a revision
// that grows with every write (for conditional writes).
struct StoredItem {
  std::string uid;
  std::string ctg;
  std::string attributes;
  std::int64_t revision = 0;
};

struct RankedEntry {
  std::string uid;
  std::string nick;
  float score = 0;
};

struct Standing {
  std::int64_t rank = 0;  // from 0, best first
  float score = 0;
};

// What one leaderboard answer reads of a board.
struct BoardSummary {
  std::int64_t count = 0;
  std::vector<RankedEntry> top;        // best first
  std::vector<float> thresholdScores;  // the scores at ThresholdRanks(count), in that order
  std::optional<Standing> standing;    // the asking player's
};

// Told of each call a store makes to what keeps its data (a commit, a round trip): the
// store's name, how long it took and why it failed (empty when it did not). For the
// operator's figures and log; it runs on the calling thread and must be quick.
using StoreCallObserver = std::function<void(std::string_view store, double seconds, std::string_view failure)>;

// The table part: items, the links that say which identities may write which accounts,
// sign-ins and nicknames (SQLite or DynamoDB).
class TableStore {
 public:
  virtual ~TableStore() = default;

  virtual std::optional<StoredItem> GetItem(std::string_view uid, std::string_view ctg) = 0;
  // Writes the item when its stored revision equals `expectedRevision` (0: the item must
  // not exist yet; nothing: write in any case). The new revision, or nothing when the
  // condition failed and nothing was written.
  virtual std::optional<std::int64_t> PutItem(std::string_view uid, std::string_view ctg,
                                              std::string_view attributes,
                                              std::optional<std::int64_t> expectedRevision) = 0;

  // Identity links: an identity writes only the accounts it is linked to.
  virtual bool IsLinked(std::string_view identity, std::string_view uid) = 0;
  // Links the identity unless another identity owns the uid already, in one atomic step
  // (several backends may claim a new uid at once). True when the identity is linked now.
  virtual bool ClaimAccount(std::string_view identity, std::string_view uid) = 0;
  // Links in any case: a verified sign-in hands its account to another device.
  virtual void Link(std::string_view identity, std::string_view uid) = 0;

  // Verified sign-in accounts; the first account linked to an id keeps it.
  virtual std::optional<std::string> AccountOfSignIn(std::string_view signInId) = 0;
  // False (and nothing written) when the id already belongs to an account.
  virtual bool LinkSignIn(std::string_view signInId, std::string_view uid) = 0;

  // Nicknames by a case-folded key. Claiming succeeds when the key is free or already the uid's.
  virtual bool ClaimNick(std::string_view nickKey, std::string_view uid) = 0;
  virtual void ReleaseNick(std::string_view nickKey, std::string_view uid) = 0;
};

// The rankings part: one ranking per board (SQLite or Redis). Best (lowest) time first;
// equal times rank by who reached them first.
class RankingStore {
 public:
  virtual ~RankingStore() = default;

  // Keeps the player's entry only when `score` is strictly better; true when it changed.
  virtual bool SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) = 0;
  // The name the player's entries show on every board.
  virtual void RenamePlayer(std::string_view uid, std::string_view nick) = 0;
  virtual std::vector<std::string> BoardsOf(std::string_view uid) = 0;
  virtual std::int64_t PlayerCount(std::string_view board) = 0;
  virtual std::vector<RankedEntry> Top(std::string_view board, std::size_t count) = 0;
  virtual std::optional<Standing> StandingOf(std::string_view board, std::string_view uid) = 0;
  // The score at a rank from 0; nothing beyond the last.
  virtual std::optional<float> ScoreAtRank(std::string_view board, std::int64_t rank) = 0;
  // The boards of one leaderboard answer together: one lock or one round trip, not one per read.
  virtual std::vector<BoardSummary> Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                              std::size_t topCount) = 0;
};

}  // namespace tolvar
