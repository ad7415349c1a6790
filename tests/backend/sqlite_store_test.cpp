#include "backend/sqlite_store.h"

#include <unistd.h>

#include <filesystem>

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

}  // namespace
}  // namespace tolvar
