/*
 * Stores accounts, nicknames and scores in one SQLite file and answers ranking questions from a
 * copy in memory. A write passes its work to Commit, which queues it and blocks; the committer
 * thread runs the queue as one transaction, applies the ranking changes under the exclusive lock,
 * then wakes the callers. Item and link reads borrow a read-only connection, while ranking reads
 * take the shared lock and do not touch the file. A second thread checkpoints the log, and the
 * committer restarts it when it outgrows its limit. In single-threaded mode Commit runs its batch
 * directly and neither thread exists.
 */
#include "backend/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <shared_mutex>

#include "backend/grade_thresholds.h"

namespace tolvar {

// A prepared statement, reset and rebound for every use.
class SqliteStore::Statement {
 public:
  // The persistent flag tells SQLite that the statement will be kept and used many times. When
  // preparing fails the handle stays null, so throwing here leaves nothing to finalize.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("database: cannot prepare statement: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Values fill ?1, ?2 and so on in argument order. The reset comes first because SQLite refuses
  // to bind a statement that is in the middle of its rows. Called with no values, it just ends a
  // read that stopped before its last row.
  template <class... Values>
  Statement& Bind(const Values&... values) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    int index = 0;
    (BindOne(++index, values), ...);
    return *this;
  }

  // True while a row is available.
  bool Step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    throw StoreError(std::string("database: ") + sqlite3_errmsg(db_));
  }
  // Steps past whatever rows are left and drops them, so it also finishes a statement whose first
  // row was already read.
  void Run() {
    while (Step()) {
    }
    sqlite3_reset(statement_);
  }

  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The byte count keeps zero bytes inside the text; NULL comes back as an empty string.
    return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }

 private:
  void BindOne(int index, std::string_view text) {
    // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must outlive the
    // stepping. Writes meet this because their caller stays blocked in Commit until the batch is
    // done.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void BindOne(int index, const std::string& text) { BindOne(index, std::string_view(text)); }
  void BindOne(int index, std::int64_t number) { sqlite3_bind_int64(statement_, index, number); }
  void BindOne(int index, std::uint64_t number) { BindOne(index, static_cast<std::int64_t>(number)); }
  // Every float fits a double exactly, so a stored score turns back into the same float when the
  // rankings are loaded.
  void BindOne(int index, float number) { sqlite3_bind_double(statement_, index, number); }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// One connection with its prepared statements; used by one thread at a time.
class SqliteStore::Connection {
 public:
  Connection(const std::filesystem::path& file, int flags) {
    // NOMUTEX turns off SQLite's own locking of the connection, so the callers have to keep two
    // threads from using it at once.
    if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and must be closed;
      // the text is copied before that.
      const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError(file.string() + ": cannot open database: " + reason);
    }
    // A locked database is retried for up to 2000 ms before the call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    statements_.clear();
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* db() const { return db_; }
  void Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string reason = message != nullptr ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreError("database: " + reason);
    }
  }
  // The key is the address of the SQL text, not its content, so pass string literals: a reused
  // buffer with new text would get the old statement back. Callers using the same literal share
  // one statement and its current row.
  Statement& Prepared(const char* sql) {
    auto& statement = statements_[sql];
    if (!statement) statement = std::make_unique<Statement>(db_, sql);
    return *statement;
  }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, std::unique_ptr<Statement>> statements_;
};

// A read connection taken from the idle ones (or opened) and given back.
class SqliteStore::Reader {
 public:
  explicit Reader(SqliteStore& store) : store_(store) {
    {
      std::lock_guard lock(store_.readersMutex_);
      // The pool grows only when all its connections are in use, so it ends up as large as the
      // highest number of reads that ran together.
      if (!store_.idleReaders_.empty()) {
        connection_ = std::move(store_.idleReaders_.back());
        store_.idleReaders_.pop_back();
      }
    }
    if (!connection_) {
      // Opened after the lock is let go, so a slow open holds up no other reader. The negative
      // cache size counts in KiB: 256 KiB for each connection.
      connection_ = std::make_unique<Connection>(store_.file_, SQLITE_OPEN_READONLY);
      // Point reads; the operating system caches the file for all of them.
      connection_->Execute("PRAGMA cache_size=-256");
    }
  }
  // The connection goes back open, with its statements prepared. A read must have been reset by
  // then, or its snapshot would stay open in the idle connection and keep the log from starting
  // over.
  ~Reader() {
    std::lock_guard lock(store_.readersMutex_);
    store_.idleReaders_.push_back(std::move(connection_));
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Connection* operator->() const { return connection_.get(); }

 private:
  SqliteStore& store_;
  std::unique_ptr<Connection> connection_;
};

namespace {

constexpr auto CHECKPOINT_INTERVAL = std::chrono::milliseconds(500);

// Runs at each open and leaves existing tables alone. The primary keys carry rules the writes rely
// on: one account per sign-in, one owner per nickname key, one score per player and board, while
// an identity and an account may each have several links.
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS items(
  uid TEXT NOT NULL, ctg TEXT NOT NULL, revision INTEGER NOT NULL, attributes TEXT NOT NULL,
  PRIMARY KEY (uid, ctg)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS identity_links(
  identity TEXT NOT NULL, uid TEXT NOT NULL, PRIMARY KEY (identity, uid)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS identity_links_by_uid ON identity_links(uid);
CREATE TABLE IF NOT EXISTS sign_ins(sign_in_id TEXT PRIMARY KEY, uid TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS nicknames(nick_key TEXT PRIMARY KEY, uid TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS players(uid TEXT PRIMARY KEY, nick TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, uid TEXT NOT NULL, score REAL NOT NULL, arrival INTEGER NOT NULL,
  PRIMARY KEY (board, uid)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score, arrival);
)";

}  // namespace

namespace {

// One program at a time: the rankings are mirrored in memory and trust no other writer.
// The descriptor of the held lock; StoreError when another program holds it.
int LockFile(const std::filesystem::path& file) {
  const std::filesystem::path lockFile = file.string() + ".lock";
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw StoreError(lockFile.string() + ": cannot open: " + std::strerror(errno));
  // LOCK_NB fails at once instead of waiting. The lock belongs to the open descriptor, not to the
  // file's existence, so a .lock file left by a crash does not block the next start.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    throw StoreError(file.string() + ": in use by another program");
  }
  return fd;
}

// The file's bytes on the disk, and its name in its folder.
void Sync(const std::filesystem::path& file) {
  // A rename is kept in the folder, so the folder is synced as well as the file. A bare name such
  // as "store.db" has an empty parent path and syncs "." instead.
  for (const auto& path : {file, file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path()}) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) throw StoreError(path.string() + ": cannot sync: " + std::strerror(errno));
  }
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file, SqliteOptions options) : file_(file), options_(options) {
  const bool threads = !options_.singleThreaded;
  // Taken before anything opens the database, and outside the try block: when it fails there is
  // nothing to undo.
  if (threads) lockFd_ = LockFile(file);
  try {
    writer_ = std::make_unique<Connection>(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (threads) {
      writer_->Execute("PRAGMA journal_mode=WAL");
      writer_->Execute(options_.durability == SqliteOptions::Durability::PowerLoss ? "PRAGMA synchronous=FULL"
                                                                                    : "PRAGMA synchronous=NORMAL");
    } else {
      writer_->Execute("PRAGMA journal_mode=MEMORY");
    }
    writer_->Execute("PRAGMA foreign_keys=ON");
    const std::string sizeLimit = "PRAGMA journal_size_limit=" + std::to_string(options_.walLimitBytes);
    if (threads) {
      // Checkpoints sync the disk: they run on a thread of their own, not inside a write.
      sqlite3_wal_autocheckpoint(writer_->db(), 0);
      writer_->Execute(sizeLimit.c_str());
      // SQLite has one slot for this hook and sqlite3_wal_autocheckpoint uses it too, so the hook
      // is set after that call; the other way round it would be lost.
      sqlite3_wal_hook(writer_->db(), &SqliteStore::AfterCommit, this);
      // The hook counts in pages while the limit is in bytes, so the page size is read before the
      // first commit below.
      Statement& pageSize = Prepared("PRAGMA page_size");
      if (pageSize.Bind().Step()) pageBytes_ = static_cast<std::uint64_t>(pageSize.Integer(0));
      pageSize.Run();
    }
    writer_->Execute("BEGIN IMMEDIATE");
    writer_->Execute(SCHEMA);
    writer_->Execute("COMMIT");
    // Runs before either thread starts, so it fills the rankings without their lock.
    LoadRankings();
    if (threads) {
      checkpointer_ = std::make_unique<Connection>(file, SQLITE_OPEN_READWRITE);
      checkpointer_->Execute(sizeLimit.c_str());
      // A connection that never read has not opened the log, and its checkpoints do nothing.
      checkpointer_->Execute("SELECT count(*) FROM sqlite_master");
    }
  } catch (const StoreError& error) {
    // The destructor does not run for a constructor that throws, so this closes by hand,
    // connections before the lock, so that no other program gets in while the file is still open
    // here.
    checkpointer_.reset();
    writer_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
    throw StoreError(file.string() + ": " + error.what());
  }
  // Started last, because the threads use the connections and the rankings set up above.
  if (threads) {
    checkpoints_ = std::thread([this] { Checkpoints(); });
    committer_ = std::thread([this] { CommitBatches(); });
  }
}

void SqliteStore::Backup(const std::filesystem::path& file, const std::filesystem::path& copy) {
  if (!std::filesystem::exists(file)) throw StoreError(file.string() + ": no such database");
  const std::filesystem::path partial = copy.string() + ".partial";
  // VACUUM INTO refuses a target that already has content, so the remains of an interrupted backup
  // go first.
  std::filesystem::remove(partial);
  try {
    // A read of its own: the writer goes on meanwhile, the copy is the file as of its start.
    Connection reader(file, SQLITE_OPEN_READONLY);
    reader.Prepared("VACUUM INTO ?1").Bind(partial.string()).Run();
  } catch (const StoreError& error) {
    std::filesystem::remove(partial);
    throw StoreError(copy.string() + ": cannot copy " + file.string() + " there: " + error.what());
  }
  // The order protects an older copy: the new bytes are on the disk before the rename replaces it,
  // and the second sync makes the new name last.
  Sync(partial);
  std::filesystem::rename(partial, copy);
  Sync(copy);
}

void SqliteStore::Restore(const std::filesystem::path& copy, const std::filesystem::path& file) {
  // Held until the end, so no store can open the file while it is being replaced.
  const int lock = LockFile(file);
  try {
    {
      Connection check(copy, SQLITE_OPEN_READONLY);
      Statement& integrity = check.Prepared("PRAGMA integrity_check");
      // A sound database answers with the single row "ok"; otherwise the rows describe the damage
      // and the first one goes into the message.
      if (!integrity.Bind().Step() || integrity.Text(0) != "ok") {
        throw StoreError(copy.string() + ": damaged (" + integrity.Text(0) + ")");
      }
      integrity.Run();
      // An intact SQLite file of some other program passes the check above but has no items table,
      // so preparing this fails.
      check.Prepared("SELECT count(*) FROM items").Bind().Run();
    }
    const std::filesystem::path partial = file.string() + ".partial";
    // Copied next to the target first, so that the rename stays within one folder and swaps the
    // file in one step.
    std::filesystem::copy_file(copy, partial, std::filesystem::copy_options::overwrite_existing);
    Sync(partial);
    // The old file's log would be replayed over the restored file: it goes first.
    for (const char* beside : {"-wal", "-shm"}) std::filesystem::remove(file.string() + beside);
    std::filesystem::rename(partial, file);
    Sync(file);
  } catch (const StoreError& error) {
    ::close(lock);
    throw StoreError(std::string("restore: ") + error.what());
  } catch (const std::filesystem::filesystem_error& error) {
    ::close(lock);
    throw StoreError(std::string("restore: ") + error.what());
  }
  ::close(lock);
}

// Shuts down in order of use: the committer finishes the queued writes, the checkpoint thread
// stops, the connections close, and the lock goes last. In single-threaded mode there is no thread
// to join.
SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueWake_.notify_one();
  if (committer_.joinable()) committer_.join();
  {
    std::lock_guard lock(checkpointMutex_);
    closing_ = true;
  }
  checkpointWake_.notify_all();
  if (checkpoints_.joinable()) checkpoints_.join();
  checkpointer_.reset();
  idleReaders_.clear();
  writer_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);
}

int SqliteStore::AfterCommit(void* self, sqlite3*, const char*, int logPages) {
  auto& store = *static_cast<SqliteStore*>(self);
  // Only sets a flag, because this runs inside the commit whose callers are still waiting. With
  // 4096-byte pages and the default 268435456 bytes, 65536 pages are within the limit and 65537
  // are over it.
  if (static_cast<std::uint64_t>(logPages) * store.pageBytes_ > store.options_.walLimitBytes) store.logOverLimit_ = true;
  return SQLITE_OK;
}

void SqliteStore::Checkpoints() {
  std::unique_lock lock(checkpointMutex_);
  // The wait gives false when 500 ms pass without closing_, which runs a checkpoint, and true once
  // the store closes, which ends the loop.
  while (!checkpointWake_.wait_for(lock, CHECKPOINT_INTERVAL, [this] { return closing_; })) {
    // Passive: copies what no reader still needs, never waits for or blocks a writer.
    const std::lock_guard running(checkpointRunning_);
    // The result is ignored: what one pass could not copy is left for the next.
    sqlite3_wal_checkpoint_v2(checkpointer_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

void SqliteStore::RestartLog() {
  // Readers that keep the log in use at every moment would stop it from ever starting
  // over. Between two batches no write is open, so this waits only for the reads under
  // way (and a passive checkpoint's sync); the next commit then writes the log from its
  // start and cuts its file back. Writes wait meanwhile: that is what bounds the log.
  const std::lock_guard running(checkpointRunning_);
  // A restart that fails, for example because a reader outlasted the busy timeout, leaves the flag
  // set, so it is tried again after the next batch.
  logOverLimit_ = sqlite3_wal_checkpoint_v2(writer_->db(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) !=
                  SQLITE_OK;
}

SqliteStore::Statement& SqliteStore::Prepared(const char* sql) { return writer_->Prepared(sql); }

void SqliteStore::Commit(std::function<void()> write, std::function<void()> publish) {
  const auto start = std::chrono::steady_clock::now();
  // Lives on the caller's stack while the queue holds a pointer to it, so this function must not
  // return before the committer releases it.
  PendingWrite pending{std::move(write), std::move(publish), nullptr};
  if (options_.singleThreaded) {
    RunBatch({&pending});
  } else {
    {
      std::lock_guard lock(queueMutex_);
      queue_.push_back(&pending);
    }
    queueWake_.notify_one();
    pending.done.acquire();
  }
  if (options_.observe) {
    // The observer hears of failures too, with the error's text, or an empty one on success. The
    // time includes the wait in the queue.
    std::string failure;
    try {
      if (pending.error) std::rethrow_exception(pending.error);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    options_.observe("sqlite", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), failure);
  }
  if (pending.error) std::rethrow_exception(pending.error);
}

std::uint64_t SqliteStore::LogBytes() const {
  // With the error code a missing log counts as 0 bytes instead of throwing.
  std::error_code missing;
  const auto bytes = std::filesystem::file_size(file_.string() + "-wal", missing);
  return missing ? 0 : bytes;
}

void SqliteStore::CommitBatches() {
  std::vector<PendingWrite*> batch;
  for (;;) {
    {
      std::unique_lock lock(queueMutex_);
      // Stopping alone does not end the thread: it returns only once the queue is empty, so a
      // write queued before the shutdown still gets its answer.
      queueWake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      // Takes all the waiting writes at once and leaves the queue the empty vector with its
      // memory, so the lock is held only briefly.
      batch.swap(queue_);
    }
    RunBatch(batch);
    // A released write's caller returns and frees it: nothing of it is touched after this.
    for (PendingWrite* pending : batch) pending->done.release();
    batch.clear();
    // Done after the release, so the batch that passed the limit is already answered and only
    // later writes wait.
    if (logOverLimit_) RestartLog();
  }
}

void SqliteStore::RunBatch(const std::vector<PendingWrite*>& batch) {
  // Gives the shared failure to the writes that have none; one that failed by itself keeps its own
  // error.
  const auto failAll = [&batch] {
    for (PendingWrite* pending : batch) {
      if (!pending->error) pending->error = std::current_exception();
    }
  };
  try {
    // IMMEDIATE takes the write lock now, so a busy database fails the batch before any write has
    // run.
    Prepared("BEGIN IMMEDIATE").Bind().Run();
  } catch (...) {
    failAll();
    return;
  }
  try {
    for (PendingWrite* pending : batch) {
      // With three writes of which the second throws, its changes are rolled back, the first and
      // third still commit, and only the second caller gets an error.
      Prepared("SAVEPOINT one_write").Bind().Run();
      try {
        pending->write();
      } catch (...) {
        pending->error = std::current_exception();
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so the release below is
        // needed in this case too.
        Prepared("ROLLBACK TO one_write").Bind().Run();
      }
      Prepared("RELEASE one_write").Bind().Run();
    }
    Prepared("COMMIT").Bind().Run();
  } catch (...) {
    // Called directly with its result ignored: SQLite may have ended the transaction already, and
    // an exception here would keep the callers from getting their error.
    sqlite3_exec(writer_->db(), "ROLLBACK", nullptr, nullptr, nullptr);
    failAll();
    return;
  }
  // Waits for the commit, so memory never shows a score the file lacks. One lock covers the whole
  // batch, in queue order, so a later improvement replaces an earlier one.
  std::unique_lock rankings(rankingsMutex_);
  for (PendingWrite* pending : batch) {
    if (!pending->error && pending->publish) pending->publish();
  }
}

void SqliteStore::LoadRankings() {
  Statement& players = Prepared("SELECT uid, nick FROM players");
  players.Bind();
  while (players.Step()) {
    std::string uid = players.Text(0);
    // A player's number is its position in players_. It holds for this run only and is not written
    // to the file.
    playerByUid_.emplace(uid, static_cast<std::uint32_t>(players_.size()));
    players_.push_back({std::move(uid), players.Text(1)});
  }
  // In this order each entry belongs at the end of its board's vector, so loading shifts no
  // entries.
  Statement& scores = Prepared("SELECT board, uid, score, arrival FROM scores ORDER BY board, score, arrival");
  scores.Bind();
  while (scores.Step()) {
    const auto player = playerByUid_.find(scores.Text(1));
    if (player == playerByUid_.end()) throw StoreError("database: a score without its player");
    const auto arrival = static_cast<std::uint64_t>(scores.Integer(3));
    boards_[scores.Text(0)].Put({static_cast<float>(scores.Real(2)), arrival, player->second});
    // Continues after the highest arrival in the file: after 3 and 7 the next is 8, and with no
    // scores it stays 1.
    nextArrival_ = std::max(nextArrival_, arrival + 1);
  }
}

std::optional<StoredItem> SqliteStore::GetItem(std::string_view uid, std::string_view ctg) {
  const Reader reader(*this);
  Statement& select = reader->Prepared("SELECT revision, attributes FROM items WHERE uid = ?1 AND ctg = ?2");
  if (!select.Bind(uid, ctg).Step()) return std::nullopt;
  // The texts are copied here because the reset below ends the life of SQLite's own buffers.
  StoredItem item{std::string(uid), std::string(ctg), select.Text(1), select.Integer(0)};
  select.Bind();
  return item;
}

std::optional<std::int64_t> SqliteStore::PutItem(std::string_view uid, std::string_view ctg,
                                                 std::string_view attributes,
                                                 std::optional<std::int64_t> expectedRevision) {
  std::optional<std::int64_t> written;
  Commit([&] {
    Statement& select = Prepared("SELECT revision FROM items WHERE uid = ?1 AND ctg = ?2");
    // A missing item counts as revision 0, so expecting 0 means "only create". At revision 4,
    // expecting 3 writes nothing and returns nothing; expecting 4, or giving no expectation,
    // writes revision 5.
    const std::int64_t current = select.Bind(uid, ctg).Step() ? select.Integer(0) : 0;
    select.Bind();
    if (expectedRevision && *expectedRevision != current) return;
    Prepared("INSERT OR REPLACE INTO items(uid, ctg, revision, attributes) VALUES (?1, ?2, ?3, ?4)")
        .Bind(uid, ctg, current + 1, attributes)
        .Run();
    written = current + 1;
  });
  return written;
}

bool SqliteStore::IsLinked(std::string_view identity, std::string_view uid) {
  const Reader reader(*this);
  Statement& select = reader->Prepared("SELECT 1 FROM identity_links WHERE identity = ?1 AND uid = ?2");
  const bool linked = select.Bind(identity, uid).Step();
  select.Bind();
  return linked;
}

bool SqliteStore::ClaimAccount(std::string_view identity, std::string_view uid) {
  bool linked = false;
  // Check and insert are one write on the single write connection, so two identities claiming the
  // same free account cannot both get it: the second finds it taken. Claiming an account already
  // linked to the same identity succeeds.
  Commit([&] {
    Statement& mine = Prepared("SELECT 1 FROM identity_links WHERE identity = ?1 AND uid = ?2");
    linked = mine.Bind(identity, uid).Step();
    mine.Bind();
    if (linked) return;
    Statement& owned = Prepared("SELECT 1 FROM identity_links WHERE uid = ?1 LIMIT 1");
    const bool taken = owned.Bind(uid).Step();
    owned.Bind();
    if (taken) return;
    Prepared("INSERT INTO identity_links(identity, uid) VALUES (?1, ?2)").Bind(identity, uid).Run();
    linked = true;
  });
  return linked;
}

// Unlike ClaimAccount this does not ask whether the account has an owner, so it can add a further
// identity to it. Repeating a link changes nothing.
void SqliteStore::Link(std::string_view identity, std::string_view uid) {
  Commit([&] {
    Prepared("INSERT OR IGNORE INTO identity_links(identity, uid) VALUES (?1, ?2)").Bind(identity, uid).Run();
  });
}

std::optional<std::string> SqliteStore::AccountOfSignIn(std::string_view signInId) {
  const Reader reader(*this);
  Statement& select = reader->Prepared("SELECT uid FROM sign_ins WHERE sign_in_id = ?1");
  if (!select.Bind(signInId).Step()) return std::nullopt;
  std::string uid = select.Text(0);
  select.Bind();
  return uid;
}

bool SqliteStore::LinkSignIn(std::string_view signInId, std::string_view uid) {
  bool linked = false;
  Commit([&] {
    Prepared("INSERT OR IGNORE INTO sign_ins(sign_in_id, uid) VALUES (?1, ?2)").Bind(signInId, uid).Run();
    // An ignored insert changes no rows, so this is false for any sign-in id already stored, even
    // with the same uid. It must directly follow the insert, as it counts the latest change.
    linked = sqlite3_changes(writer_->db()) > 0;
  });
  return linked;
}

bool SqliteStore::ClaimNick(std::string_view nickKey, std::string_view uid) {
  bool claimed = false;
  Commit([&] {
    Prepared("INSERT OR IGNORE INTO nicknames(nick_key, uid) VALUES (?1, ?2)").Bind(nickKey, uid).Run();
    Statement& owner = Prepared("SELECT uid FROM nicknames WHERE nick_key = ?1");
    // Reading the owner back instead of counting changes makes a repeated claim by the same uid
    // succeed.
    claimed = owner.Bind(nickKey).Step() && owner.Text(0) == uid;
    owner.Bind();
  });
  return claimed;
}

void SqliteStore::ReleaseNick(std::string_view nickKey, std::string_view uid) {
  // The uid in the condition keeps one player from freeing a key that another holds.
  Commit([&] { Prepared("DELETE FROM nicknames WHERE nick_key = ?1 AND uid = ?2").Bind(nickKey, uid).Run(); });
}

std::uint32_t SqliteStore::PlayerIndex(std::string_view uid, std::string_view nick) {
  // The next free number is the current size: with five players the new one gets 5. Players are
  // not removed, so numbers stay valid. Call it under the exclusive rankings lock.
  const auto [found, added] = playerByUid_.try_emplace(std::string(uid), static_cast<std::uint32_t>(players_.size()));
  if (added) players_.push_back({std::string(uid), std::string(nick)});
  return found->second;
}

bool SqliteStore::SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) {
  {
    // Memory only ever improves and trails the file by at most the batch being committed:
    // a time it does not beat is no improvement in the file either.
    std::shared_lock rankings(rankingsMutex_);
    const auto known = playerByUid_.find(std::string(uid));
    const RankingIndex* ranking = Board(board);
    if (known != playerByUid_.end() && ranking != nullptr && !ranking->IsImprovement(known->second, score)) {
      return false;
    }
  }
  bool changed = false;
  std::uint64_t arrival = 0;
  Commit(
      [&] {
        // The file decides: an earlier write of this batch may have improved it already.
        Statement& current = Prepared("SELECT score FROM scores WHERE board = ?1 AND uid = ?2");
        // Lower is better and a tie does not count: against a stored 61.5, another 61.5 is refused
        // and keeps the older arrival, while 61.25 is written.
        const bool better = !current.Bind(board, uid).Step() || static_cast<double>(score) < current.Real(0);
        current.Bind();
        if (!better) return;
        // A number lost to a failed write leaves a gap, which does no harm because arrivals are
        // only compared.
        arrival = nextArrival_++;
        Prepared("INSERT INTO players(uid, nick) VALUES (?1, ?2) ON CONFLICT(uid) DO UPDATE SET nick = excluded.nick")
            .Bind(uid, nick)
            .Run();
        Prepared("INSERT OR REPLACE INTO scores(board, uid, score, arrival) VALUES (?1, ?2, ?3, ?4)")
            .Bind(board, uid, score, arrival)
            .Run();
        changed = true;
      },
      [&] {
        // This step also runs when the write above found no improvement and returned early; memory
        // must stay as it is then.
        if (!changed) return;
        const std::uint32_t player = PlayerIndex(uid, nick);
        // PlayerIndex stores the nickname only for a new player, so a known one gets the current
        // name here.
        players_[player].nick = nick;
        auto slot = boards_.find(board);
        if (slot == boards_.end()) slot = boards_.emplace(std::string(board), RankingIndex()).first;
        slot->second.Put({score, arrival, player});
      });
  return changed;
}

void SqliteStore::RenamePlayer(std::string_view uid, std::string_view nick) {
  Commit([&] { Prepared("UPDATE players SET nick = ?2 WHERE uid = ?1").Bind(uid, nick).Run(); },
         [&] {
           // A player without a score yet is in neither the table nor the memory; renaming one
           // does nothing in both.
           const auto known = playerByUid_.find(std::string(uid));
           if (known != playerByUid_.end()) players_[known->second].nick = nick;
         });
}

// The caller must hold the rankings lock, and the pointer is good only as long as it does.
const RankingIndex* SqliteStore::Board(std::string_view board) const {
  const auto found = boards_.find(board);
  return found == boards_.end() ? nullptr : &found->second;
}

std::vector<std::string> SqliteStore::BoardsOf(std::string_view uid) {
  std::shared_lock lock(rankingsMutex_);
  std::vector<std::string> boards;
  const auto known = playerByUid_.find(std::string(uid));
  if (known == playerByUid_.end()) return boards;
  // The names come out sorted, because the map is.
  for (const auto& [name, ranking] : boards_) {
    if (ranking.Find(known->second) != nullptr) boards.push_back(name);
  }
  return boards;
}

std::int64_t SqliteStore::PlayerCount(std::string_view board) {
  std::shared_lock lock(rankingsMutex_);
  const RankingIndex* ranking = Board(board);
  return ranking == nullptr ? 0 : static_cast<std::int64_t>(ranking->Count());
}

std::vector<RankedEntry> SqliteStore::Top(std::string_view board, std::size_t count) {
  std::shared_lock lock(rankingsMutex_);
  std::vector<RankedEntry> top;
  const RankingIndex* ranking = Board(board);
  if (ranking == nullptr) return top;
  const auto& ordered = ranking->Ordered();
  for (std::size_t i = 0; i < count && i < ordered.size(); ++i) {
    const Player& player = players_[ordered[i].player];
    // Uid and nickname are copied while the lock is held, so the answer stays valid after later
    // writes.
    top.push_back({player.uid, player.nick, ordered[i].score});
  }
  return top;
}

std::optional<Standing> SqliteStore::StandingOf(std::string_view board, std::string_view uid) {
  std::shared_lock lock(rankingsMutex_);
  const RankingIndex* ranking = Board(board);
  const auto known = playerByUid_.find(std::string(uid));
  if (ranking == nullptr || known == playerByUid_.end()) return std::nullopt;
  const RankingIndex::Entry* entry = ranking->Find(known->second);
  if (entry == nullptr) return std::nullopt;
  // Ranks start at 0, so the best player of a board has rank 0.
  return Standing{static_cast<std::int64_t>(ranking->RankOf(*entry)), entry->score};
}

std::optional<float> SqliteStore::ScoreAtRank(std::string_view board, std::int64_t rank) {
  std::shared_lock lock(rankingsMutex_);
  const RankingIndex* ranking = Board(board);
  // The negative case is tested before the cast, which would turn -1 into a huge number. With
  // three players, ranks 0 to 2 have a score and 3 has none.
  if (ranking == nullptr || rank < 0 || static_cast<std::size_t>(rank) >= ranking->Count()) return std::nullopt;
  return ranking->Ordered()[static_cast<std::size_t>(rank)].score;
}

std::vector<BoardSummary> SqliteStore::Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                              std::size_t topCount) {
  // Answers stand in the order of the request, and an unknown board keeps its default summary in
  // its place.
  std::vector<BoardSummary> summaries(boards.size());
  const std::string player(uid);
  for (std::size_t b = 0; b < boards.size(); ++b) {
    // A lock per board: a write waits for one board's read, not for a whole answer.
    std::shared_lock lock(rankingsMutex_);
    // Looked up again for each board, since the player may have been added while the lock was
    // free. For the same reason two summaries may show different moments.
    const auto known = playerByUid_.find(player);
    const RankingIndex* ranking = Board(boards[b]);
    if (ranking == nullptr) continue;
    BoardSummary& summary = summaries[b];
    const auto& ordered = ranking->Ordered();
    summary.count = static_cast<std::int64_t>(ordered.size());
    for (std::size_t i = 0; i < topCount && i < ordered.size(); ++i) {
      const Player& entry = players_[ordered[i].player];
      summary.top.push_back({entry.uid, entry.nick, ordered[i].score});
    }
    // The ranks index the vector directly, so each has to lie between 0 and count - 1. A board
    // here has at least one entry, because it is created just before its first Put.
    for (const std::int64_t rank : ThresholdRanks(summary.count)) {
      summary.thresholdScores.push_back(ordered[static_cast<std::size_t>(rank)].score);
    }
    // A player unknown to the rankings still gets the count, the top and the thresholds, just no
    // standing.
    if (known == playerByUid_.end()) continue;
    if (const RankingIndex::Entry* entry = ranking->Find(known->second)) {
      summary.standing = Standing{static_cast<std::int64_t>(ranking->RankOf(*entry)), entry->score};
    }
  }
  return summaries;
}

}  // namespace tolvar
