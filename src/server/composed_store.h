/*
 * Cuts the calls of a Store into two interfaces and joins two implementations of them back into
 * one Store. A call on ComposedStore goes straight to the table or to the rankings, and the part's
 * result or exception comes back as it is. TableOfStore works the other way round: it narrows a
 * whole Store to its table calls, so that its rankings can be replaced. The adapters hold
 * references and no other state, and add no lock or transaction. A change that touches both parts,
 * such as a claimed nickname followed by a rename in the rankings, is therefore two separate steps
 * for the caller.
 */
#pragma once
// The store split by what it keeps: the table with its links and nicknames in one place
// (DynamoDB, SQLite), the rankings in another (Redis), and one Store over both.
#include "backend/store.h"

namespace tolvar {

// The rules noted on these methods are the ones DynamoTable keeps; callers reach any
// implementation through ComposedStore and cannot tell which one answers.
class TableStore {
 public:
  virtual ~TableStore() = default;
  virtual std::optional<StoredItem> GetItem(std::string_view uid, std::string_view ctg) = 0;
  // Gives the new revision, or nothing when expectedRevision no longer matches the stored one. An
  // expected 0 means the item must not exist yet, while an absent expectation means write over
  // whatever is there.
  virtual std::optional<std::int64_t> PutItem(std::string_view uid, std::string_view ctg, std::string_view attributes,
                                              std::optional<std::int64_t> expectedRevision) = 0;
  virtual bool IsLinked(std::string_view identity, std::string_view uid) = 0;
  // True when the account has no identity yet or already has this one; otherwise nothing is
  // written. Link below adds the identity without asking, so the caller must have settled the
  // right to do so.
  virtual bool ClaimAccount(std::string_view identity, std::string_view uid) = 0;
  virtual void Link(std::string_view identity, std::string_view uid) = 0;
  virtual std::optional<std::string> AccountOfSignIn(std::string_view signInId) = 0;
  // The first link stays: a second call for the same signInId gives false, even with the same uid.
  virtual bool LinkSignIn(std::string_view signInId, std::string_view uid) = 0;
  // True when the key is free or already held by this uid, so a repeated claim succeeds.
  virtual bool ClaimNick(std::string_view nickKey, std::string_view uid) = 0;
  // Does nothing when the key is free or held by another uid.
  virtual void ReleaseNick(std::string_view nickKey, std::string_view uid) = 0;
};

// The nickname comes in with the score, and RenamePlayer names no board, so a rename concerns the
// player and not one ranking. Nothing here checks that the nickname was claimed in the table.
class RankingStore {
 public:
  virtual ~RankingStore() = default;
  virtual bool SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) = 0;
  virtual void RenamePlayer(std::string_view uid, std::string_view nick) = 0;
  virtual std::vector<std::string> BoardsOf(std::string_view uid) = 0;
  virtual std::int64_t PlayerCount(std::string_view board) = 0;
  virtual std::vector<RankedEntry> Top(std::string_view board, std::size_t count) = 0;
  virtual std::optional<Standing> StandingOf(std::string_view board, std::string_view uid) = 0;
  virtual std::optional<float> ScoreAtRank(std::string_view board, std::int64_t rank) = 0;
  // Takes the whole list of boards at once, which lets an implementation answer them together
  // instead of one call per board.
  virtual std::vector<BoardSummary> Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                              std::size_t topCount) = 0;
};

// Forwards each method to the part that owns it; both parts must outlive it.
class ComposedStore : public Store {
 public:
  ComposedStore(TableStore& table, RankingStore& rankings) : table_(table), rankings_(rankings) {}

  std::optional<StoredItem> GetItem(std::string_view uid, std::string_view ctg) override {
    return table_.GetItem(uid, ctg);
  }
  std::optional<std::int64_t> PutItem(std::string_view uid, std::string_view ctg, std::string_view attributes,
                                      std::optional<std::int64_t> expectedRevision) override {
    // The optional is handed on untouched, because an absent revision and a revision of 0 mean
    // different things to the table.
    return table_.PutItem(uid, ctg, attributes, expectedRevision);
  }
  bool IsLinked(std::string_view identity, std::string_view uid) override { return table_.IsLinked(identity, uid); }
  bool ClaimAccount(std::string_view identity, std::string_view uid) override {
    return table_.ClaimAccount(identity, uid);
  }
  void Link(std::string_view identity, std::string_view uid) override { table_.Link(identity, uid); }
  std::optional<std::string> AccountOfSignIn(std::string_view signInId) override {
    return table_.AccountOfSignIn(signInId);
  }
  bool LinkSignIn(std::string_view signInId, std::string_view uid) override { return table_.LinkSignIn(signInId, uid); }
  bool ClaimNick(std::string_view nickKey, std::string_view uid) override { return table_.ClaimNick(nickKey, uid); }
  void ReleaseNick(std::string_view nickKey, std::string_view uid) override { table_.ReleaseNick(nickKey, uid); }

  bool SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) override {
    return rankings_.SubmitScore(board, uid, nick, score);
  }
  void RenamePlayer(std::string_view uid, std::string_view nick) override { rankings_.RenamePlayer(uid, nick); }
  std::vector<std::string> BoardsOf(std::string_view uid) override { return rankings_.BoardsOf(uid); }
  std::int64_t PlayerCount(std::string_view board) override { return rankings_.PlayerCount(board); }
  std::vector<RankedEntry> Top(std::string_view board, std::size_t count) override {
    return rankings_.Top(board, count);
  }
  std::optional<Standing> StandingOf(std::string_view board, std::string_view uid) override {
    return rankings_.StandingOf(board, uid);
  }
  std::optional<float> ScoreAtRank(std::string_view board, std::int64_t rank) override {
    return rankings_.ScoreAtRank(board, rank);
  }
  std::vector<BoardSummary> Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                      std::size_t topCount) override {
    return rankings_.Summaries(boards, uid, topCount);
  }

 private:
  // References, so neither part can be missing or swapped after construction, and neither is
  // deleted here. Calls from several threads reach the parts side by side, so each part must do
  // its own locking.
  TableStore& table_;
  RankingStore& rankings_;
};

// The table part of a whole Store (SQLite's), for pairing it with other rankings.
class TableOfStore : public TableStore {
 public:
  // The store must outlive this adapter, and the adapter must outlive a ComposedStore built on it.
  // Keep it in a variable: a temporary passed to ComposedStore would be gone at the end of that
  // statement.
  explicit TableOfStore(Store& store) : store_(store) {}
  std::optional<StoredItem> GetItem(std::string_view uid, std::string_view ctg) override {
    return store_.GetItem(uid, ctg);
  }
  std::optional<std::int64_t> PutItem(std::string_view uid, std::string_view ctg, std::string_view attributes,
                                      std::optional<std::int64_t> expectedRevision) override {
    return store_.PutItem(uid, ctg, attributes, expectedRevision);
  }
  bool IsLinked(std::string_view identity, std::string_view uid) override { return store_.IsLinked(identity, uid); }
  bool ClaimAccount(std::string_view identity, std::string_view uid) override {
    return store_.ClaimAccount(identity, uid);
  }
  void Link(std::string_view identity, std::string_view uid) override { store_.Link(identity, uid); }
  std::optional<std::string> AccountOfSignIn(std::string_view signInId) override {
    return store_.AccountOfSignIn(signInId);
  }
  bool LinkSignIn(std::string_view signInId, std::string_view uid) override { return store_.LinkSignIn(signInId, uid); }
  bool ClaimNick(std::string_view nickKey, std::string_view uid) override { return store_.ClaimNick(nickKey, uid); }
  void ReleaseNick(std::string_view nickKey, std::string_view uid) override { store_.ReleaseNick(nickKey, uid); }

 private:
  Store& store_;
};

}  // namespace tolvar
