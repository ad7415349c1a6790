#pragma once
// What `tolvar-levels verify` finds on the catalogue: per stage, the stored solution replayed
// and the stored optimum proven again, whether each teleport pair and trick block of a
// generated stage matters, and the setup drags; over the catalogue, the difficulty ladder
// (group medians rising, each group rising from its first stage to its last) and no two
// stages alike.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/level_settings.h"
#include "board/stage_optima.h"

namespace tolvar::solver {

struct StageBudgets {
  // Stored states to prove the optimum again, per round of the rising bound: level 80's
  // last round takes 1.9 million, every other stage's far fewer.
  uint64_t proofNodes = 3'000'000;
  uint64_t checkNodes = 600'000;    // ... to decide whether one trick block or pair matters
  bool checkPieces = true;          // decide the trick blocks and the pair at all
};

struct StageReport {
  bool reproven = false;  // no shorter solution: proven again here
  int boundReached = 0;   // the lower bound proven here (the optimum when reproven)
  int setupDrags = 0;
  int tricks = 0;          // trick blocks on the board
  int tricksMattering = 0; // of those decided to matter (generated stages, pieces checked)
  std::optional<bool> teleportMatters;  // nothing: no pair, not checked, or not decided
  std::vector<std::string> violations;
  double seconds = 0;
};

StageReport CheckStage(int index, const LevelSettings& entry, const StageOptimum& optimum, const StageBudgets& budgets);

// Per stage in level order, the number of an earlier level that is the same puzzle up to
// rotation, mirror and the word's direction (stage_checks.h), or 0.
std::vector<int> RepeatsOf(const std::vector<LevelSettings>& levels);

// The rules over the catalogue, by level number (0 for the catalogue as a whole), given
// every stage's setup drags in level order.
std::map<int, std::vector<std::string>> LadderViolations(const std::vector<LevelSettings>& levels,
                                                         const std::vector<StageOptimum>& optima,
                                                         const std::vector<int>& setups);

// The optimal drags of a group (0 to 10): median, least, most, and the median setup drags.
struct GroupFigures {
  double median = 0;
  int least = 0;
  int most = 0;
  double medianSetup = 0;
};
GroupFigures FiguresOf(int group, const std::vector<StageOptimum>& optima, const std::vector<int>& setups);

}  // namespace tolvar::solver
