// A temporary folder is a new one each time and goes with everything put in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/temporary_folder.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFolder, IsFreshAndGoesWithWhatItHolds) {
  fs::path kept;
  {
    const TemporaryFolder first("tolvar-folder-test"), second("tolvar-folder-test");
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(first.path().parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(fs::is_empty(first.path()));
    fs::create_directories(first.path() / "inner");
    std::ofstream(first.path() / "inner" / "file") << "bytes";
    kept = first.path();
  }
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace tolvar
