#pragma once
// Authoring the whole catalogue: the given stages proven, the other 198
// generated and proven, and both written out as C++ sources (the catalogue and the
// companion table of optima).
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
  std::string origin;    // "given" or the generator's version, seed, attempt
  bool proven = false;   // optimum proven
  int moves = -1;        // optimal (or best known) drags
  int lowerBound = 0;    // proven lower bound
  std::string solution;  // EncodeMoves text of a solution with `moves` drags
};

struct AuthoringOptions {
  uint64_t masterSeed = 20261223;
  int threads = 8;
  GeneratorLimits limits;
  uint64_t givenBudget = 40'000'000;  // search budget of the given stages
};

// Proves (as far as the budget reaches) one given stage; level 80 is searched for its best
// solution with the guided weighted search and its lower bound with A*.
AuthoredStage AuthorGiven(int level, uint64_t budget);
// Builds the whole catalogue. `progress` gets one line per finished stage.
std::vector<AuthoredStage> AuthorCatalogue(const AuthoringOptions& opt,
                                           const std::function<void(const std::string&)>& progress);
// The C++ sources: src/board/all_levels_catalogue.cpp and src/board/stage_optima.cpp.
std::string CatalogueSource(const std::vector<AuthoredStage>& stages, const AuthoringOptions& opt);
std::string OptimaSource(const std::vector<AuthoredStage>& stages, const AuthoringOptions& opt);

}  // namespace tolvar::solver
