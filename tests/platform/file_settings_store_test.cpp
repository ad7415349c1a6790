#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/durable_file.h"
#include "platform/file_settings_store.h"
#include "temp_folder.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class FileSettingsStoreTest : public testing::TempFolderTest {
 protected:
  // Each call builds a new store that reads the folder afresh, so opening twice stands for a
  // restart. The callback captures the fixture, which outlives the stores.
  std::unique_ptr<FileSettingsStore> Open() {
    return std::make_unique<FileSettingsStore>(folder, [this](const std::string& line) { reports.push_back(line); });
  }
  std::vector<std::string> reports;
};

TEST_F(FileSettingsStoreTest, ValuesSurviveReopeningWithArbitraryKeysAndTexts) {
  // Covers quotes, line breaks, backslashes, text outside ASCII, an empty key and an empty value.
  // The empty value must be found as present, not replaced by the fallback.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"uid", "ap-northeast-2:0f3c"},
      {"leaderBoard", R"({"lb1": [{"n": "A\"B", "t": 12}]})"},
      {"key \"with\" quotes\nand a line", "value\twith\\ slashes\n"},
      {"Ünïcödé 日本 🙂", "Rapi 🙂 – selesai"},
      {"", "empty key"},
      {"emptyValue", ""},
  };
  {
    auto store = Open();
    for (auto& [key, value] : texts) store->SetString(key, value);
    store->SetInt("SOUND", 1);
    // The smallest int, written as a subtraction because 2147483648 does not fit an int before the
    // minus sign applies.
    store->SetInt("DailyRewardTime", -2147483647 - 1);
    store->SetInt("gone", 5);
    store->DeleteKey("gone");
  }
  auto store = Open();
  for (auto& [key, value] : texts) {
    EXPECT_TRUE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetString(key, "fallback"), value) << key;
  }
  EXPECT_EQ(store->GetInt("SOUND"), 1);
  EXPECT_EQ(store->GetInt("DailyRewardTime"), -2147483647 - 1);
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetInt("gone", 7), 7);
  EXPECT_THAT(reports, IsEmpty());
}

TEST_F(FileSettingsStoreTest, AKeyHoldsOneKindOfValueAtATime) {
  auto store = Open();
  store->SetInt("adRewardType", 3);
  store->SetString("adRewardType", "coin");
  // Setting the text removed the number, so GetInt returns its fallback of -1 and neither the old
  // 3 nor a converted text.
  EXPECT_EQ(store->GetInt("adRewardType", -1), -1);
  EXPECT_EQ(store->GetString("adRewardType"), "coin");
  store = Open();
  EXPECT_EQ(store->GetString("adRewardType"), "coin");
  EXPECT_EQ(store->GetString("missing", "none"), "none");
}

TEST_F(FileSettingsStoreTest, EveryWriteIsOnDiskAtOnce) {
  auto store = Open();
  store->SetInt("MUSIC", 1);
  EXPECT_EQ(Open()->GetInt("MUSIC"), 1) << "a second reader sees it without the first closing";
  EXPECT_FALSE(fs::exists(TemporaryPathFor(store->path())));
}

TEST_F(FileSettingsStoreTest, ATornTemporaryFromACrashNeverReplacesTheGoodFile) {
  Open()->SetString("uid", "good");
  const fs::path torn = TemporaryPathFor(folder / "settings.json");
  // JSON cut off in the middle of a value. The store must neither read it nor report it, only
  // delete it on opening.
  Put(torn, R"({"texts": {"uid": "ha)");  // a crash in the middle of the next write
  auto store = Open();
  EXPECT_EQ(store->GetString("uid"), "good");
  EXPECT_FALSE(fs::exists(torn));
  EXPECT_THAT(reports, IsEmpty());
}

TEST_F(FileSettingsStoreTest, AFailedWriteKeepsTheOldFileAndIsSavedWithTheNextOne) {
  auto store = Open();
  store->SetString("uid", "good");
  const std::string before = Contents(store->path());
  // Something in the way of the temporary makes the write fail before the rename.
  fs::create_directories(TemporaryPathFor(store->path()) / "blocker");
  // The directory at the temporary path makes this write fail; the setter does not throw but
  // reports it.
  store->SetInt("SOUND", 1);
  EXPECT_THAT(reports, ElementsAre(HasSubstr("settings not saved")));
  EXPECT_EQ(Contents(store->path()), before);
  EXPECT_EQ(store->GetInt("SOUND"), 1) << "kept in memory meanwhile";
  fs::remove_all(TemporaryPathFor(store->path()));
  store->SetInt("SOUND", 1);  // the same value again: still written, the disk is behind
  store = Open();
  // Both values are there because a write saves the whole set of settings, not just the key that
  // was changed.
  EXPECT_EQ(store->GetInt("SOUND"), 1);
  EXPECT_EQ(store->GetString("uid"), "good");
}

TEST_F(FileSettingsStoreTest, ABrokenFileIsMovedAsideReportedAndDefaultsUsed) {
  // Each pair is a label for the trace and the bytes of the file. 3000000000 is above the largest
  // int, 2147483647, and the byte 0xff never occurs in valid UTF-8. The file with a key in both
  // sections would break the rule that a key holds one kind of value.
  const std::vector<std::pair<const char*, std::string>> broken = {
      {"empty", ""},
      {"not JSON", "{\"texts\": {\"uid\": "},
      {"not an object", "[1, 2]"},
      {"unknown section", R"({"numbers": {"a": 1}})"},
      {"text among ints", R"({"ints": {"SOUND": "1"}})"},
      {"fraction among ints", R"({"ints": {"SOUND": 1.5}})"},
      {"int out of range", R"({"ints": {"SOUND": 3000000000}})"},
      {"number among texts", R"({"texts": {"uid": 5}})"},
      {"key in both sections", R"({"ints": {"a": 1}, "texts": {"a": "x"}})"},
      {"invalid UTF-8", "{\"texts\": {\"uid\": \"\xff\"}}"},
  };
  for (const auto& [what, bytes] : broken) {
    SCOPED_TRACE(what);
    reports.clear();
    // Removed before each case, so the bytes compared below can only come from this one.
    fs::remove(folder / "settings.corrupt");
    Put(folder / "settings.json", bytes);
    auto store = Open();
    EXPECT_FALSE(store->HasKey("SOUND"));
    EXPECT_FALSE(store->HasKey("uid"));
    // One report per broken file, and on a single line, so that it stays one entry in a log.
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0], HasSubstr("settings.corrupt"));
    EXPECT_THAT(reports[0], Not(HasSubstr("\n")));
    EXPECT_EQ(Contents(folder / "settings.corrupt"), bytes) << "kept as it was";
    store->SetInt("MUSIC", 1);
    EXPECT_EQ(Contents(folder / "settings.corrupt"), bytes) << "a later write leaves it alone";
    EXPECT_EQ(Open()->GetInt("MUSIC"), 1);
    fs::remove(folder / "settings.json");
  }
}

TEST_F(FileSettingsStoreTest, TwoStoresOfOneFolderKeepToTheirOwnFiles) {
  auto settings = Open();
  FileSettingsStore stages(folder, [this](const std::string& line) { reports.push_back(line); }, "stages");
  settings->SetString("list", "settings' own");
  stages.SetString("list", "the stages'");
  EXPECT_EQ(stages.path(), folder / "stages.json");
  EXPECT_EQ(Open()->GetString("list"), "settings' own");
  Put(folder / "stages.json", "{");
  FileSettingsStore reopened(folder, [this](const std::string& line) { reports.push_back(line); }, "stages");
  EXPECT_FALSE(reopened.HasKey("list"));
  EXPECT_THAT(reports, ElementsAre(HasSubstr("stages.corrupt")));
  EXPECT_EQ(Contents(folder / "stages.corrupt"), "{");
  EXPECT_FALSE(fs::exists(folder / "settings.corrupt"));
}

TEST_F(FileSettingsStoreTest, AnUnreadableFileIsMovedAsideToo) {
  // A folder where the file should be cannot be read as a file. It is moved aside whole, with what
  // is inside it, which frees the name for the next write.
  fs::create_directories(folder / "settings.json" / "inside");
  auto store = Open();
  EXPECT_THAT(reports, ElementsAre(HasSubstr("settings.corrupt")));
  EXPECT_TRUE(fs::exists(folder / "settings.corrupt" / "inside"));
  store->SetInt("SOUND", 1);
  EXPECT_EQ(Open()->GetInt("SOUND"), 1);
}

TEST_F(FileSettingsStoreTest, StartsInAFolderThatDoesNotExistYet) {
  // Open uses the fixture's folder at the time of the call, so both stores below work in the
  // nested path that the first has to create.
  folder /= "nested/data";
  Open()->SetInt("SOUND", 1);
  EXPECT_EQ(Open()->GetInt("SOUND"), 1);
}

}  // namespace
}  // namespace tolvar
