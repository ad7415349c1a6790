#include "solver/authoring.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "board/given_levels.h"
#include "board/level_format.h"
#include "board/stage_optima.h"
#include "records/stages.h"
#include "solver/anytime.h"
#include "solver/proof.h"
#include "solver/stage_checks.h"

namespace tolvar::solver {

AuthoredStage AuthorGiven(int level, const AuthoringOptions& opt) {
  AuthoredStage st;
  st.index = level - 1;
  st.word = FindGivenLevel(level)->word;
  st.rows = SplitRows(FindGivenLevel(level)->board);
  st.origin = "given";
  const auto p = MakePuzzle(st.rows, st.word, CatalogueOptions(st.index));
  if (!p) return st;
  const Tables tables(*p);
  AnytimeOptions anytime;
  anytime.seconds = opt.anytimeSeconds;
  const AnytimeResult first = SearchAnytime(*p, tables, anytime);
  if (!first.solved) return st;
  ProofOptions proofOptions;
  proofOptions.threads = opt.threads;
  proofOptions.maxStates = opt.proofStates;
  // The table's own solution, when it still replays, may be shorter than the first found.
  std::vector<Move> upper = first.moves;
  if (static_cast<size_t>(st.index) < StageOptima().size()) {
    const auto stored = DecodeMoves(*p, StageOptima()[static_cast<size_t>(st.index)].solution);
    if (stored && !CheckSolution(*p, StageOptima()[static_cast<size_t>(st.index)].solution) && stored->size() < upper.size())
      upper = *stored;
  }
  const int known = static_cast<int>(upper.size());
  const ProofResult shorter = ProveWithin(*p, tables, known - 1, proofOptions);
  const std::vector<Move>& best = shorter.solved ? shorter.moves : upper;
  st.moves = static_cast<int>(best.size());
  st.solution = EncodeMoves(*p, best);
  st.proven = shorter.solved || shorter.exhausted;
  st.lowerBound = st.proven ? st.moves : 0;
  st.setupDrags = SetupDrags(*p, st.moves);
  return st;
}

namespace {

// A plan's stage, trying fresh seeds until one climbs to the target (within a drag, at
// worst); nothing when every attempt fails.
std::optional<AuthoredStage> AuthorPlanned(const StagePlan& plan, int firstAttempt, const AuthoringOptions& opt) {
  for (int attempt = firstAttempt; attempt < firstAttempt + opt.attempts; ++attempt) {
    GeneratorLimits limits = opt.limits;
    limits.tolerance = attempt - firstAttempt < opt.attempts / 2 ? 0 : 1;
    const auto g = Generate(AttemptOf(plan, attempt), limits);
    if (!g) continue;
    AuthoredStage st;
    st.index = plan.index;
    st.word = g->word;
    st.rows = g->rows;
    st.proven = true;
    st.moves = st.lowerBound = g->optimum;
    st.setupDrags = g->setupDrags;
    st.solution = EncodeMoves(*MakePuzzle(st.rows, st.word), g->solution);
    char origin[200];
    std::snprintf(origin, sizeof origin,
                  "tolvar-levels generate --seed %llu --group %d --position %d --attempt %d (generator v%d, %d boards tried)",
                  static_cast<unsigned long long>(opt.masterSeed), plan.group, plan.position + 1, attempt,
                  kGeneratorVersion, g->steps);
    st.origin = origin;
    return st;
  }
  return std::nullopt;
}

// Within each group, the stages of one shape (the positions the shape table gives alike)
// take their places in rising order of optimum, then of setup drags.
void OrderGroups(std::vector<AuthoredStage>& stages) {
  for (int first = StagesPerGroup(); first < STAGE_COUNT;) {
    int last = first;
    auto sameRun = [&](int k) {
      return k < STAGE_COUNT && GroupOf(k) == GroupOf(first) && !FindGivenLevel(k + 1) && !FindGivenLevel(first + 1) &&
             ShapeOf(k) == ShapeOf(first);
    };
    while (sameRun(last + 1)) ++last;
    if (!FindGivenLevel(first + 1)) {
      std::stable_sort(stages.begin() + first, stages.begin() + last + 1, [](const AuthoredStage& a, const AuthoredStage& b) {
        return a.moves != b.moves ? a.moves < b.moves : a.setupDrags < b.setupDrags;
      });
      for (int k = first; k <= last; ++k) stages[static_cast<size_t>(k)].index = k;
    }
    first = last + 1;
  }
}

}  // namespace

std::vector<AuthoredStage> AuthorCatalogue(const AuthoringOptions& opt,
                                           const std::function<void(const std::string&)>& progress) {
  std::vector<AuthoredStage> stages(STAGE_COUNT);
  std::mutex mu;
  auto report = [&](const AuthoredStage& st) {
    char line[320];
    std::snprintf(line, sizeof line, "level %3d: %s %s%d, setup %d  %s", st.index + 1, st.word.c_str(),
                  st.proven ? "optimal " : "best ", st.moves, st.setupDrags, st.origin.c_str());
    if (progress) progress(line);
  };
  // The given stages one by one, each proof on every thread.
  for (const GivenLevel& given : GivenLevels()) {
    stages[static_cast<size_t>(given.level - 1)] = AuthorGiven(given.level, opt);
    report(stages[static_cast<size_t>(given.level - 1)]);
  }
  // The generated ones side by side, the largest boards first so that the long climbs
  // overlap the rest.
  std::vector<StagePlan> plans = CataloguePlan(opt.masterSeed);
  std::stable_sort(plans.begin(), plans.end(), [](const StagePlan& a, const StagePlan& b) {
    return ShapeOf(a.index).rows * 100 + a.target > ShapeOf(b.index).rows * 100 + b.target;
  });
  std::vector<int> attemptOf(STAGE_COUNT, 0);
  auto generate = [&](const std::vector<StagePlan>& todo) {
    std::atomic<size_t> next{0};
    auto worker = [&] {
      for (size_t k; (k = next++) < todo.size();) {
        const StagePlan& plan = todo[k];
        auto st = AuthorPlanned(plan, attemptOf[static_cast<size_t>(plan.index)], opt);
        std::lock_guard<std::mutex> lock(mu);
        if (st) {
          stages[static_cast<size_t>(plan.index)] = *st;
          report(*st);
        } else if (progress) {
          progress("level " + std::to_string(plan.index + 1) + ": no stage found for its plan");
        }
      }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, opt.threads); ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
  };
  generate(plans);
  // No two stages alike up to the rules' symmetries: a generated one that repeats an earlier
  // stage is authored again on fresh seeds.
  for (;;) {
    std::map<std::string, int> seen;
    std::vector<StagePlan> again;
    for (int k = 0; k < STAGE_COUNT; ++k) {
      const AuthoredStage& st = stages[static_cast<size_t>(k)];
      if (st.rows.empty()) continue;
      if (!seen.emplace(SymmetricForm(st.rows, st.word), k).second && !FindGivenLevel(k + 1)) {
        for (const StagePlan& plan : plans)
          if (plan.index == k) again.push_back(plan);
        attemptOf[static_cast<size_t>(k)] += opt.attempts;
      }
    }
    if (again.empty()) break;
    generate(again);
  }
  OrderGroups(stages);
  return stages;
}

namespace {
std::string Quote(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

std::string CatalogueSource(const std::vector<AuthoredStage>& stages, const AuthoringOptions& opt) {
  std::ostringstream o;
  o << "// The built-in catalogue of 220 stages.\n"
       "// GENERATED by `tolvar-levels generate --all --seed "
    << opt.masterSeed << "` (generator version " << kGeneratorVersion
    << "); do not edit by hand.\n"
       "// Levels 1 to 20, 80 and 159 are the designer's own; every other stage was authored by the\n"
       "// generator (src/solver/generator.cpp) and proven by the solver; each comment names what\n"
       "// reproduces it. Optimal drags: src/board/stage_optima.cpp.\n"
       "#include <algorithm>\n\n#include \"board/all_levels.h\"\n\nnamespace tolvar {\n\n"
       "AllLevels* AllLevels::_instance = nullptr;\nstd::vector<LevelSettings> AllLevels::_levels;\n\n"
       "void AllLevels::AddLevel(std::string word, std::vector<std::string> board) {\n"
       "  LevelSettings ls;\n  ls.board = std::move(board);\n  ls.word = std::move(word);\n"
       "  ls.message = \"\";\n  _levels.push_back(std::move(ls));\n}\n";
  for (int g = 0; g < 11; ++g) {
    o << "\nvoid AllLevels::AddStage" << g + 1 << "() {\n";
    for (int k = g * 20; k < g * 20 + 20 && k < static_cast<int>(stages.size()); ++k) {
      const AuthoredStage& st = stages[static_cast<size_t>(k)];
      o << "  // Level " << k + 1 << ": " << st.origin << "\n  AddLevel(" << Quote(st.word) << ", {";
      for (size_t r = 0; r < st.rows.size(); ++r) o << (r ? ", " : "") << Quote(st.rows[r]);
      o << "});\n";
    }
    o << "}\n";
  }
  o << "\nvoid AllLevels::BuildCatalogue() {\n  _levels.clear();\n";
  for (int g = 1; g <= 11; ++g) o << "  AddStage" << g << "();\n";
  o << "}\n\n"
       "int AllLevels::GetLongAxis(int levelIndex) {\n"
       "  if (_levels.empty()) BuildCatalogue();\n"
       "  const LevelSettings& ls = _levels[static_cast<size_t>(levelIndex)];\n"
       "  const int rows = static_cast<int>(ls.board.size());\n"
       "  const int cols = ls.board.empty() ? 0 : static_cast<int>(ls.board[0].size());\n"
       "  return std::max(rows, cols);\n}\n\n"
       "int AllLevels::PageCount(int count) { return count / 20 + (count % 20 > 0 ? 1 : 0); }\n\n"
       "}  // namespace tolvar\n";
  return o.str();
}

std::string OptimaSource(const std::vector<AuthoredStage>& stages, const AuthoringOptions& opt) {
  std::ostringstream o;
  o << "// The optimal drags of every catalogue stage, with a solution each.\n"
       "// GENERATED by `tolvar-levels generate --all --seed "
    << opt.masterSeed << "` (generator version " << kGeneratorVersion
    << "); do not edit by hand.\n"
       "// Where `proven` is false, `moves` is the best known count and `lowerBound` the proven one.\n"
       "#include \"board/stage_optima.h\"\n\nnamespace tolvar {\n\n"
       "const std::vector<StageOptimum>& StageOptima() {\n"
       "  static const std::vector<StageOptimum> table = {\n";
  for (const AuthoredStage& st : stages)
    o << "      {" << st.index + 1 << ", " << (st.proven ? "true" : "false") << ", " << st.moves << ", "
      << st.lowerBound << ", " << Quote(st.solution) << "},\n";
  o << "  };\n  return table;\n}\n\n}  // namespace tolvar\n";
  return o.str();
}

}  // namespace tolvar::solver
