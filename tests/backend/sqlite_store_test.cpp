#include "backend/sqlite_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// The rankings live in memory beside the file, so a second program on it would go unseen.
TEST(SqliteStore, OneProgramAtATimeOpensTheFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("tolvar-sqlite-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    SqliteStore store(folder / "tolvar.db");
    ASSERT_EQ(store.PutItem("A1", "info", R"({"coin":1})", 0), 1);
    EXPECT_THROW(SqliteStore(folder / "tolvar.db"), StoreError);
    EXPECT_EQ(store.GetItem("A1", "info")->revision, 1);
  }
  EXPECT_EQ(SqliteStore(folder / "tolvar.db").GetItem("A1", "info")->revision, 1);
  std::filesystem::remove_all(folder);
}

// The page keeps the file elsewhere between calls: the file alone must hold every commit, and
// no thread, lock or log is there to miss.
TEST(SqliteStore, SingleThreadedTheFileAloneHoldsEveryCommit) {
  const auto folder = std::filesystem::temp_directory_path() / ("tolvar-sqlite-page-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "kept");
  {
    SqliteStore store(folder / "tolvar.db", {.singleThreaded = true});
    ASSERT_EQ(store.PutItem("A1", "info", R"({"coin":1})", 0), 1);
    EXPECT_EQ(store.PutItem("A1", "info", R"({"coin":2})", 0), std::nullopt) << "a stale revision is refused";
    ASSERT_TRUE(store.SubmitScore("lb1", "A1", "ana", 12.5f));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"tolvar.db"}) << "no lock file, no log beside it";
    std::filesystem::copy_file(folder / "tolvar.db", folder / "kept" / "tolvar.db");
  }
  SqliteStore kept(folder / "kept" / "tolvar.db", {.singleThreaded = true});
  EXPECT_EQ(kept.GetItem("A1", "info")->revision, 1);
  EXPECT_EQ(kept.PlayerCount("lb1"), 1);
  std::filesystem::remove_all(folder);
}

// Writes arriving together share a transaction: one that fails there must fail alone and
// leave nothing of itself, and every other must be committed when it returns.
TEST(SqliteStore, AFailingWriteInASharedTransactionFailsAlone) {
  const auto folder = std::filesystem::temp_directory_path() / ("tolvar-batch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "tolvar.db";
  const auto query = [&](const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const int status = sqlite3_step(statement);
    const std::int64_t first = status == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    EXPECT_TRUE(status == SQLITE_ROW || status == SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return first;
  };
  { SqliteStore create(file); }
  // A report's second statement fails for these players, after its first one wrote.
  query("CREATE TRIGGER refuse_bad BEFORE INSERT ON scores WHEN NEW.uid LIKE 'bad%' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");

  constexpr int THREADS = 16;
  constexpr int REPORTS = 100;
  const auto isBad = [](int thread, int report) { return (thread + report) % 3 == 0; };
  const auto uidOf = [&](int thread, int report) {
    return (isBad(thread, report) ? "bad" : "good") + std::to_string(thread) + "-" + std::to_string(report);
  };
  std::atomic<int> refused{0};
  std::atomic<int> wrongAnswers{0};
  int expectedRefusals = 0;
  {
    SqliteStore store(file);
    std::vector<std::thread> players;
    for (int t = 0; t < THREADS; ++t) {
      players.emplace_back([&, t] {
        for (int r = 0; r < REPORTS; ++r) {
          try {
            if (!store.SubmitScore("lb1", uidOf(t, r), "Nick", 10.0f + static_cast<float>(r)) || isBad(t, r)) {
              ++wrongAnswers;
            }
            // Answered means committed and published: a read sees it at once.
            if (!store.StandingOf("lb1", uidOf(t, r))) ++wrongAnswers;
          } catch (const StoreError&) {
            (isBad(t, r) ? refused : wrongAnswers)++;
          }
        }
      });
      for (int r = 0; r < REPORTS; ++r) expectedRefusals += isBad(t, r) ? 1 : 0;
    }
    for (auto& player : players) player.join();
    EXPECT_EQ(store.PlayerCount("lb1"), THREADS * REPORTS - expectedRefusals);
  }
  EXPECT_EQ(wrongAnswers, 0);
  EXPECT_EQ(refused, expectedRefusals);
  EXPECT_EQ(query("SELECT count(*) FROM scores"), THREADS * REPORTS - expectedRefusals);
  EXPECT_EQ(query("SELECT count(*) FROM players WHERE uid LIKE 'bad%'"), 0);
  std::filesystem::remove_all(folder);
}


// How many items of `uid` a copy of the database file alone holds (no log beside it), or
// -1 when the copy, taken while the store writes, cannot be read.
std::int64_t ItemsInFileAlone(const std::filesystem::path& file, const std::string& uid) {
  const auto copy = file.parent_path() / "copy.db";
  std::filesystem::remove(copy.string() + "-wal");
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  sqlite3* db = nullptr;
  std::int64_t count = -1;
  if (sqlite3_open_v2(("file:" + copy.string() + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM items WHERE uid = ?1", -1, &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(statement, 1, uid.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return count;
}

// Commits go to the write-ahead log first; checkpoints must move them into the file while
// the store runs, or the log grows without end and a copy of the file lacks them.
TEST(SqliteStore, CheckpointsMoveCommittedWritesIntoTheDatabaseFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("tolvar-checkpoint-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    SqliteStore store(folder / "tolvar.db");
    for (int i = 0; i < 100; ++i) store.PutItem("A" + std::to_string(i % 10), "lb" + std::to_string(i), "{}", 0);
    std::int64_t inFile = 0;
    for (int wait = 0; wait < 100 && inFile != 10; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      inFile = ItemsInFileAlone(folder / "tolvar.db", "A3");
    }
    EXPECT_EQ(inFile, 10);
  }
  std::filesystem::remove_all(folder);
}

// Under writes that never pause, with readers always at work, the log is restarted and
// cut back whenever it outgrows its limit.
TEST(SqliteStore, TheLogStaysWithinItsLimitUnderEndlessWrites) {
  const auto folder = std::filesystem::temp_directory_path() / ("tolvar-wal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto log = folder / "tolvar.db-wal";
  constexpr std::uint64_t LIMIT = 1 << 20;
  {
    SqliteStore store(folder / "tolvar.db", {.walLimitBytes = LIMIT});
    std::atomic<bool> writing{true};
    std::atomic<std::uintmax_t> largest{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        while (writing) store.GetItem("W" + std::to_string(t), "info");
      });
    }
    threads.emplace_back([&] {
      while (writing) {
        std::error_code missing;
        largest = std::max<std::uintmax_t>(largest, std::filesystem::file_size(log, missing));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    // About 8 MiB of log frames: eight times the limit.
    const std::string attributes = R"({"text":")" + std::string(2000, 'x') + R"("})";
    for (int i = 0; i < 2000; ++i) store.PutItem("W" + std::to_string(i % 4), "info", attributes, std::nullopt);
    writing = false;
    for (auto& thread : threads) thread.join();
    // The limit may be passed by one batch of writes before the log starts over.
    EXPECT_LT(largest.load(), 2 * LIMIT);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tolvar
