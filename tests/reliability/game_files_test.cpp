// The files the game reads at start-up (settings.json, device-id, tolvar.db, the scene
// folder), garbage, truncated or oversized, through the same wiring the programs use: the
// start refuses with one line naming the file, or (the settings file) moves it aside whole
// and starts from defaults. No file is changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/game_app.h"
#include "backend/sqlite_store.h"
#include "platform/durable_file.h"
#include "platform/temporary_folder.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// The explicit length is needed because the first byte is zero: built from the bare literal, the
// string would be empty. 22 covers the 21 written bytes and the literal's closing zero. The two
// newlines matter too, since an error that quoted these bytes raw would break the one-line check.
const std::string kGarbage("\x00\xff\xfe{{[\"\x80\x81 garbage \n\n\x01", 22);
const std::string kBig(256 * 1024, '[');  // nested deep enough to break any recursive reader
constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";

// Builds the database in the test's folder, reads it back as bytes and removes it, so a case can
// write those bytes under the real name. The 200 different players give it rows enough that half
// the file still starts like a database but lacks later content.
std::string RealDatabase(const fs::path& folder, bool truncated) {
  const fs::path db = folder / "made.db";
  {
    // The inner block destroys the store before the file is read, so the bytes are taken from a
    // closed database.
    SqliteStore store(db);
    for (int i = 0; i < 200; ++i) store.SubmitScore("lb1", "u" + std::to_string(i), "Nick", 10.f + i);
  }
  std::string bytes = ReadFile(db).value();
  fs::remove(db);
  if (truncated) bytes.resize(bytes.size() / 2);
  return bytes;
}

struct FileCase {
  const char* name;
  std::map<std::string, std::string> files;  // in the data folder; "scene/…" in the assets folder
  bool opens;        // the data folder opens (the problem shows when the scene loads)
  const char* says;  // the error names this; "" when the game starts
};

class GameFiles : public ::testing::Test {
 protected:
  TemporaryFolder scratch_{"tolvar-game-files"};
  // Bound to the folder above it, so the order of the two members must stay. The fixture is made
  // anew for each test, and the cases of one test share this root under separate subfolders.
  const fs::path& root_ = scratch_.path();
};

TEST_F(GameFiles, BrokenFilesStopTheStartWithOneLineAndStayAsTheyWere) {
  const std::string messages = ReadFile(fs::path(TOLVAR_ASSETS_DIR) / "scene" / "15-messages.json").value();
  // Cases aimed at the database or the scene carry a good device-id, so the start gets as far as
  // the file under test. The oversized id repeats a letter that a good id may hold, which leaves
  // its length as the fault.
  const FileCase cases[] = {
      {"device_id_garbage", {{"device-id", kGarbage}}, false, "device-id"},
      {"device_id_truncated", {{"device-id", std::string(kDeviceId).substr(0, 13)}}, false, "device-id"},
      {"device_id_oversized", {{"device-id", std::string(kBig.size(), 'a')}}, false, "device-id"},
      {"database_garbage", {{"device-id", kDeviceId}, {"tolvar.db", kGarbage}}, false, "tolvar.db"},
      {"database_truncated", {{"device-id", kDeviceId}, {"tolvar.db", RealDatabase(root_, true)}}, false, "tolvar.db"},
      {"scene_folder_empty", {{"device-id", kDeviceId}, {"scene/readme.txt", "no scene here"}}, true, "scene"},
      {"scene_garbage", {{"device-id", kDeviceId}, {"scene/00-game.json", kGarbage}}, true, "00-game.json"},
      {"scene_truncated", {{"device-id", kDeviceId}, {"scene/15-messages.json", messages.substr(0, messages.size() / 2)}},
       true, "15-messages.json"},
      {"scene_deeply_nested", {{"device-id", kDeviceId}, {"scene/00-game.json", kBig}}, true, "00-game.json"},
      {"scene_wrong_shape", {{"device-id", kDeviceId}, {"scene/00-game.json", R"({"objects": 5, "templates": []})"}},
       true, "00-game.json"},
      {"scene_unknown_behaviour",
       {{"device-id", kDeviceId}, {"scene/00-game.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"}},
       true, "Nope"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = root_ / c.name / "data", assets = root_ / c.name / "assets";
    fs::create_directories(data);
    fs::create_directories(assets / "scene");
    // Names keep their "scene/" prefix, so "scene/00-game.json" lands in assets/scene, and
    // "tolvar.db" lands in the data folder.
    auto where = [&](const std::string& name) { return name.rfind("scene/", 0) == 0 ? assets / name : data / name; };
    for (auto& [name, bytes] : c.files) std::ofstream(where(name), std::ios::binary) << bytes;

    GameOptions options;
    options.dataDir = data;
    options.assetsDir = assets;
    options.clockStart = 1'700'000'000;
    std::string error;
    {
      // The app is gone before the files are compared, so a write made while it shuts down would
      // be noticed as well.
      GameApp app(options);
      const bool opened = app.Open(error);
      EXPECT_EQ(opened, c.opens) << error;
      if (opened) {
        EXPECT_FALSE(app.LoadScene(error));
      }
    }
    EXPECT_EQ(error.find('\n'), std::string::npos) << error.substr(0, 300);
    EXPECT_NE(error.find(c.says), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 1000u) << "an error line should name the problem, not repeat the file";
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both values on a failure, a
    // quarter of a megabyte for the largest files.
    for (auto& [name, bytes] : c.files) EXPECT_TRUE(ReadFile(where(name)) == bytes) << name << " changed";
  }
}

TEST_F(GameFiles, AnUnreadableSettingsFileIsKeptWholeAndTheGameStartsFromDefaults) {
  // Raw garbage, JSON cut short, very deep nesting, and well-formed JSON whose number, 1e99, fits
  // no integer type.
  const std::string cases[] = {kGarbage, R"({"ints": {"coin": 10)", kBig, R"({"ints": {"coin": 1e99}})"};
  int index = 0;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(index);
    const fs::path data = root_ / ("settings" + std::to_string(index++));
    fs::create_directories(data);
    std::ofstream(data / "settings.json", std::ios::binary) << bytes;
    std::ofstream(data / "device-id", std::ios::binary) << kDeviceId;
    GameOptions options;
    options.dataDir = data;
    std::string error;
    GameApp app(options);
    ASSERT_TRUE(app.Open(error)) << error;
    // Two of the cases contain a legible "coin" entry, so this also shows that no part of a
    // refused file is taken over.
    EXPECT_FALSE(app.services().settings->HasKey("coin"));
    EXPECT_TRUE(ReadFile(data / "settings.corrupt") == bytes) << "the unreadable file was not kept whole";
  }
}

}  // namespace
}  // namespace tolvar
