// Inputs the fuzzers found (tests/fixtures/fuzz/<target>/), replayed through the normal
// build: each must now be refused with a reason instead of escaping as an exception.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_app.h"
#include "board/level_format.h"
#include "platform/durable_file.h"
#include "platform/temporary_folder.h"
#include "records/entity_json.h"
#include "solver/solver.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Findings(const std::string& target) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TOLVAR_TEST_FIXTURES) / "fuzz" / target))
    files.push_back(entry.path());
  return files;
}

TEST(FuzzFindings, AnswersAreRefusedWithAReason) {
  for (const fs::path& file : Findings("record_json")) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = ReadFile(file).value();
    const Decoded<Entity::Record> record = FromJson<Entity::Record>(text);
    EXPECT_FALSE(record);
    EXPECT_FALSE(record.error.empty());
    EXPECT_FALSE(FromJson<Entity::LeaderBoard>(text));
  }
}

TEST(FuzzFindings, SceneDocumentsStopTheStartWithOneLine) {
  const TemporaryFolder scratch("tolvar-findings");
  const fs::path& root = scratch.path();
  for (const fs::path& file : Findings("scene_document")) {
    SCOPED_TRACE(file.filename().string());
    const fs::path assets = root / file.stem() / "assets";
    fs::create_directories(assets / "scene");
    fs::copy_file(file, assets / "scene" / "00-game.json");
    GameOptions options;
    options.dataDir = root / file.stem() / "data";
    options.assetsDir = assets;
    options.deviceId = "0123456789abcdef0123456789abcdef";
    GameApp app(options);
    std::string error;
    ASSERT_TRUE(app.Open(error)) << error;
    EXPECT_FALSE(app.LoadScene(error));
    EXPECT_NE(error.find("00-game.json"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// A word line and a board as rows joined by '/': boards outside the level format are
// refused, and on the rest the solver answers without fault, its solution replaying
// through the rules.
TEST(FuzzFindings, LevelTextsAreRefusedOrSolvedInAgreementWithTheRules) {
  for (const fs::path& file : Findings("level_text")) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = ReadFile(file).value_or("");
    const size_t end = text.find('\n');
    const std::string word = text.substr(0, end);
    const std::string board = end == std::string::npos ? "" : text.substr(end + 1, text.find('\n', end + 1) - end - 1);
    const auto puzzle = solver::MakePuzzle(SplitRows(board), word);
    if (!puzzle) continue;
    solver::Limits limits;
    limits.maxNodes = 2000;
    const solver::Result result = solver::Search(*puzzle, limits);
    if (result.solved && result.cost > 0) {
      EXPECT_FALSE(solver::CheckSolution(*puzzle, solver::EncodeMoves(*puzzle, result.moves)));
    }
  }
}

}  // namespace
}  // namespace tolvar
