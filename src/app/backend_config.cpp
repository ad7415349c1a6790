#include "app/backend_config.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "board/all_levels.h"
#include "board/block.h"
#include "board/rules.h"
#include "board/solution_text.h"
#include "board/stage_optima.h"
#include "solver/daily_stage.h"
#include "solver/puzzle.h"

namespace tolvar {

namespace {

// The least time a slide of `cells` cells is shown for: each cell for its time, those past
// the fourth at once.
float SlideSeconds(int cells) {
  float seconds = 0;
  for (int n = 0; n < cells; ++n) seconds += std::max(0.0f, Block::CellDuration(n));
  return seconds;
}

// The game's rules for the backend: the catalogue's stages and the day's, played on a grid.
class GamePlayRules : public PlayRules {
 public:
  GamePlayRules() {
    if (AllLevels::_levels.empty()) AllLevels::BuildCatalogue();
    stages_ = AllLevels::_levels;
  }

  std::optional<ReplayedPlay> Replay(const PlayedBoard& board, std::string_view drags) const override {
    const std::optional<LevelSettings> start = StartOf(board);
    if (!start) return std::nullopt;
    Grid grid = Grid::FromSettings(*start);
    const auto read = ReadSolution(grid, drags);
    if (!read || read->empty()) return std::nullopt;
    const std::string fixed = board.daily ? std::string() : solver::CatalogueOptions(board.stage - 1).fixedChars;
    ReplayedPlay play;
    for (const SolutionDrag& drag : *read) {
      // The game ends the play at the first drag after which the word reads.
      if (IsSolved(grid, start->word)) return std::nullopt;
      // Only the blocks the game lets a player drag: its letters (but a fixed one) and trick blocks.
      const char block = grid.Current(drag.from.row, drag.from.col);
      if (!(IsLetter(block) || block == '-') || fixed.find(block) != std::string::npos) return std::nullopt;
      const SlideResult slide = Slide(grid, drag.from, drag.dir);
      if (slide.moved == 0 && !slide.teleported) return std::nullopt;  // no drag of the game's
      ++play.drags;
      play.slideSeconds += SlideSeconds(slide.moved);
    }
    if (!IsSolved(grid, start->word)) return std::nullopt;
    return play;
  }

  std::optional<ReplayedPlay> Fewest(const PlayedBoard& board) const override {
    if (board.daily) return Replay(board, board.daily->solution);
    const auto& optima = StageOptima();
    if (board.stage < 1 || board.stage > static_cast<int>(optima.size())) return std::nullopt;
    const StageOptimum& optimum = optima[static_cast<std::size_t>(board.stage - 1)];
    return optimum.proven ? Replay(board, optimum.solution) : std::nullopt;
  }

 private:
  std::optional<LevelSettings> StartOf(const PlayedBoard& board) const {
    if (board.daily) return LevelSettings{board.daily->word, board.daily->rows, "", 1.0f};
    if (board.stage < 1 || board.stage > static_cast<int>(stages_.size())) return std::nullopt;
    return stages_[static_cast<std::size_t>(board.stage - 1)];
  }

  std::vector<LevelSettings> stages_;
};

}  // namespace

BackendConfig GameBackendConfig(std::string newestVersion, std::function<std::int64_t()> now) {
  BackendConfig config;
  config.newestVersion = std::move(newestVersion);
  config.now = std::move(now);
  // Where the optimum is not proven, the best known solution stands for it.
  for (const StageOptimum& stage : StageOptima()) config.optimalMoves.push_back(stage.moves);
  config.stageCount = static_cast<int>(config.optimalMoves.size());
  config.makeDaily = [](const std::string& date) { return solver::MakeDailyStage(date); };
  config.rules = std::make_shared<GamePlayRules>();
  return config;
}

std::vector<StageProof> CatalogueProofs() {
  const GamePlayRules rules;
  std::vector<StageProof> proofs;
  for (const StageOptimum& optimum : StageOptima()) {
    const auto play = rules.Replay({optimum.level}, optimum.solution);
    if (!play) throw std::logic_error("the stored solution of stage " + std::to_string(optimum.level) + " does not clear it");
    proofs.push_back({optimum.solution, (std::ceil(LeastSeconds(*play) * 100.0f) + 1.0f) / 100.0f});
  }
  return proofs;
}

}  // namespace tolvar
