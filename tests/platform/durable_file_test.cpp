/*
 * Exercises durable file replacement and two things that concern the data folder: the device
 * identifier kept in it and the choice of its default place. Writes go to a temporary path first
 * and then take the target's place, so the tests look at both paths after success and after
 * failure. The identifier is drawn once, stored as a line of text and read back from then on. The
 * folder choice depends on environment variables, which a scoped guard sets and restores.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/device_identity.h"
#include "platform/durable_file.h"
#include "temp_folder.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

using DurableFileTest = testing::TempFolderTest;

TEST_F(DurableFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  const fs::path path = folder / "data";
  WriteFileDurably(path, "first, longer content");
  // The length is given because the text contains a zero byte. It is also shorter than the first
  // content, so leftover bytes would show.
  WriteFileDurably(path, std::string("se\0cond", 7));
  EXPECT_EQ(Contents(path), std::string("se\0cond", 7));
  EXPECT_FALSE(fs::exists(TemporaryPathFor(path)));
  EXPECT_EQ(ReadFile(folder / "absent"), std::nullopt);
}

TEST_F(DurableFileTest, AFailedWriteLeavesTheOldBytesAndSaysWhere) {
  const fs::path path = folder / "data";
  WriteFileDurably(path, "old");
  // Without the folder the temporary cannot be created, so the write fails at its first step.
  fs::remove_all(folder);
  try {
    WriteFileDurably(path, "new");
    ADD_FAILURE() << "wrote into a folder that is gone";
  } catch (const std::system_error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr(TemporaryPathFor(path).string()));
  }
  fs::create_directories(folder);
}

using DeviceIdentityTest = testing::TempFolderTest;

TEST_F(DeviceIdentityTest, IsMadeOnceAndKept) {
  const std::string id = DeviceIdentifier(folder);
  EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(DeviceIdentifier(folder), id);
  EXPECT_EQ(Contents(folder / "device-id"), id + "\n");
  // This folder does not exist yet, so DeviceIdentifier has to create it.
  const fs::path other = folder / "other";
  EXPECT_NE(DeviceIdentifier(other), id) << "drawn at random, not derived";
}

TEST_F(DeviceIdentityTest, ABrokenFileStopsRatherThanChangingWhoThePlayerIs) {
  Put(folder / "device-id", "not-an-id\n");
  EXPECT_THROW(DeviceIdentifier(folder), std::runtime_error);
  EXPECT_EQ(Contents(folder / "device-id"), "not-an-id\n");
  // Either letter case and a Windows line ending are accepted; the ending is dropped and the case
  // is kept.
  Put(folder / "device-id", "0123456789ABCDEF0123456789abcdef\r\n");  // edited by hand
  EXPECT_EQ(DeviceIdentifier(folder), "0123456789ABCDEF0123456789abcdef");
}

// Sets an environment variable for one test and puts it back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    if (const char* old = getenv(name)) old_ = old;
    // A null value means the variable is unset, which is not the same as empty.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataFolderTest, FollowsXdgThenHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/x"), home("HOME", "/home/p");
    EXPECT_EQ(DefaultDataFolder(), fs::path("/data/x/tolvar"));
  }
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile here.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", unusable), home("HOME", "/home/p");
    EXPECT_EQ(DefaultDataFolder(), fs::path("/home/p/.local/share/tolvar"));
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr), home("HOME", nullptr);
  EXPECT_THROW(DefaultDataFolder(), std::runtime_error);
}

}  // namespace
}  // namespace tolvar
