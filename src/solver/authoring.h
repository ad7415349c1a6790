#pragma once
// Authoring the whole catalogue: the given stages proven, the other 198 generated and
// proven, each group's stages set in rising order of difficulty, and both written out as
// C++ sources (the catalogue and the companion table of optima).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solver/generator.h"

namespace tolvar::solver {

struct AuthoredStage {
  int index = 0;
  std::string word;
  std::vector<std::string> rows;
  std::string origin;    // "given" or what reproduces it: the plan, seed and attempt
  bool proven = false;   // optimum proven
  int moves = -1;        // optimal (or best known) drags
  int lowerBound = 0;    // proven lower bound
  int setupDrags = 0;    // the second measure (stage_checks.h)
  std::string solution;  // EncodeMoves text of a solution with `moves` drags
};

struct AuthoringOptions {
  uint64_t masterSeed = 20261224;
  int threads = 8;
  GeneratorLimits limits;
  int attempts = 6;               // fresh seeds a plan may take before it is given up
  double anytimeSeconds = 10;     // the anytime search's time for the given stages' first solution
  uint64_t proofStates = 400'000'000;  // the exact proof's limit on the given stages
};

// Proves one given stage: a first solution by the anytime search, then the exact search on
// `threads` threads for a shorter one.
AuthoredStage AuthorGiven(int level, const AuthoringOptions& opt);
// Builds the whole catalogue. `progress` gets one line per finished stage.
std::vector<AuthoredStage> AuthorCatalogue(const AuthoringOptions& opt,
                                           const std::function<void(const std::string&)>& progress);
// The C++ sources: src/board/all_levels_catalogue.cpp and src/board/stage_optima.cpp.
std::string CatalogueSource(const std::vector<AuthoredStage>& stages, const AuthoringOptions& opt);
std::string OptimaSource(const std::vector<AuthoredStage>& stages, const AuthoringOptions& opt);

}  // namespace tolvar::solver
