#pragma once
// The embedded store: one SQLite file in WAL mode, prepared statements only. One program
// at a time opens the file (a lock file says so), so the rankings can be mirrored in
// memory (loaded at open, updated after each commit) for fast ranks. Thread-safe: reads
// run side by side; writes wait in line for one committer thread, which runs every write
// that arrived during the previous commit in the next transaction (each in a savepoint of
// its own, so one failing write does not undo the others) and answers them once that
// transaction committed. A busy server so pays one commit and one wake-up per batch
// instead of one per write.
#include <filesystem>
#include <map>
#include <memory>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "backend/ranking_index.h"
#include "backend/store.h"
#include "backend/writer_first_mutex.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tolvar {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SqliteOptions {
  enum class Durability {
    ProcessCrash,  // a commit survives the program crashing (the OS writes it out later)
    PowerLoss,     // every commit is synced to the disk before it is acknowledged
  };
  Durability durability = Durability::ProcessCrash;
  // The write-ahead log's bound: past it a checkpoint waits for the readers, so that the
  // log starts over and its file is cut back to this size. Writes wait meanwhile, so a
  // smaller bound costs latency: a busy server writes about 130 MB of log a second.
  std::uint64_t walLimitBytes = 256 << 20;
  // For a program with one thread whose file is kept elsewhere between calls (a browser
  // page): every write commits on the caller's thread, no lock file is taken, and the
  // journal stays in memory (no log beside the file), so between calls the file alone holds
  // every commit.
  bool singleThreaded = false;
  StoreCallObserver observe;  // told of each write's commit
};

class SqliteStore : public TableStore, public RankingStore {
 public:
  // Creates the file and its tables when missing. Throws StoreError with the reason.
  explicit SqliteStore(const std::filesystem::path& file, SqliteOptions options = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::optional<StoredItem> GetItem(std::string_view uid, std::string_view ctg) override;
  std::optional<std::int64_t> PutItem(std::string_view uid, std::string_view ctg, std::string_view attributes,
                                      std::optional<std::int64_t> expectedRevision) override;
  bool IsLinked(std::string_view identity, std::string_view uid) override;
  bool ClaimAccount(std::string_view identity, std::string_view uid) override;
  void Link(std::string_view identity, std::string_view uid) override;
  std::optional<std::string> AccountOfSignIn(std::string_view signInId) override;
  bool LinkSignIn(std::string_view signInId, std::string_view uid) override;
  bool ClaimNick(std::string_view nickKey, std::string_view uid) override;
  void ReleaseNick(std::string_view nickKey, std::string_view uid) override;
  bool SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) override;
  void RenamePlayer(std::string_view uid, std::string_view nick) override;
  std::vector<std::string> BoardsOf(std::string_view uid) override;
  std::int64_t PlayerCount(std::string_view board) override;
  std::vector<RankedEntry> Top(std::string_view board, std::size_t count) override;
  std::optional<Standing> StandingOf(std::string_view board, std::string_view uid) override;
  std::optional<float> ScoreAtRank(std::string_view board, std::int64_t rank) override;
  std::vector<BoardSummary> Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                      std::size_t topCount) override;

  // The size of the write-ahead log's file now.
  std::uint64_t LogBytes() const;

  // A consistent copy of the store's file at `copy` (VACUUM INTO, synced, then renamed into
  // place), while a program reads and writes the file. Throws StoreError.
  static void Backup(const std::filesystem::path& file, const std::filesystem::path& copy);
  // Puts `copy`, checked whole first, in place of the store's file, and drops the old
  // file's log. Refused while a program has the file open. Throws StoreError.
  static void Restore(const std::filesystem::path& copy, const std::filesystem::path& file);

 private:
  class Statement;
  class Connection;
  class Reader;
  struct Player {
    std::string uid;
    std::string nick;
  };
  struct PendingWrite {
    std::function<void()> write;    // inside the transaction, on the committer thread
    std::function<void()> publish;  // after the commit, under the rankings lock; may be empty
    std::exception_ptr error;
    std::binary_semaphore done{0};
  };

  Statement& Prepared(const char* sql);  // on the write connection, committer thread only
  // Runs `write` in the next transaction and returns once it committed; throws what the
  // write or the commit threw.
  void Commit(std::function<void()> write, std::function<void()> publish = {});
  void CommitBatches();
  void RunBatch(const std::vector<PendingWrite*>& batch);
  void LoadRankings();
  void Checkpoints();
  // The log hook: after each commit, with the pages the log holds; committer thread.
  static int AfterCommit(void* self, sqlite3* db, const char* name, int logPages);
  void RestartLog();  // committer thread, between batches
  const RankingIndex* Board(std::string_view board) const;
  std::uint32_t PlayerIndex(std::string_view uid, std::string_view nick);

  std::filesystem::path file_;
  SqliteOptions options_;
  std::uint64_t pageBytes_ = 4096;
  bool logOverLimit_ = false;  // committer thread
  int lockFd_ = -1;
  // Writes on one connection, by the committer thread; reads side by side, each on an
  // idle read connection (WAL lets them read while a write commits).
  std::unique_ptr<Connection> writer_;
  std::mutex queueMutex_;
  std::condition_variable queueWake_;
  std::vector<PendingWrite*> queue_;
  bool stopping_ = false;
  std::thread committer_;
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
  // The mirrored rankings: read under a shared lock, changed by the committer thread under
  // the exclusive lock.
  WriterFirstMutex rankingsMutex_;
  std::vector<Player> players_;
  std::unordered_map<std::string, std::uint32_t> playerByUid_;
  std::map<std::string, RankingIndex, std::less<>> boards_;
  std::uint64_t nextArrival_ = 1;
  std::unique_ptr<Connection> checkpointer_;
  std::mutex checkpointRunning_;  // one checkpoint at a time: another's would fail at once
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool closing_ = false;
  std::thread checkpoints_;
};

}  // namespace tolvar
