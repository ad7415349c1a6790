#include "backend/sqlite_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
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

}  // namespace
}  // namespace tolvar
