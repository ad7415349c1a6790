// tolvar-levels: the level tool. verify, solve N, export, show N, generate, daily DATE, code, decode.
#include <sys/resource.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "board/all_levels.h"
#include "board/given_levels.h"
#include "board/level_format.h"
#include "board/rules.h"
#include "board/stage_code.h"
#include "board/stage_optima.h"
#include "records/daily.h"
#include "records/stages.h"
#include "solver/authoring.h"
#include "solver/daily_stage.h"
#include "solver/generator.h"
#include "solver/proof.h"
#include "solver/solver.h"
#include "solver/stage_proof.h"
#include "solver/stage_report.h"

using namespace tolvar;
using namespace tolvar::solver;

namespace {

const char* kUsage =
    "usage: tolvar-levels COMMAND [options]\n"
    "  verify [--quick] [--budget STATES]  check every stage: format, shape table, stored solutions and\n"
    "                                      optima proven again, the pieces that matter, the ladder\n"
    "  verify --prove N [--threads T]      prove level N's stored optimum again on T threads (all cores)\n"
    "  solve N [--budget STATES]           an optimal solution of level N, one drag per line\n"
    "  export                              every stage as LEVEL<TAB>WORD<TAB>ROW/ROW/...\n"
    "  show N                              the board of level N as text\n"
    "  generate --group G --position P [--seed S] [--attempt A]\n"
    "                                      author the stage of one plan (group 1-10, position 1-20)\n"
    "  generate --all [--seed S] [--out DIR] [--threads T]\n"
    "                                      author the whole catalogue into DIR/src/board\n"
    "  daily YYYY-MM-DD                    that UTC date's daily stage as DATE<TAB>WORD<TAB>ROW/ROW/...,\n"
    "                                      then its optimal drags (the same on every run and machine)\n"
    "  code FILE|-                         the share code of each stage of FILE (or standard input) in\n"
    "                                      export's form: [LEVEL<TAB>]WORD<TAB>ROW/ROW/... a line\n"
    "  decode CODE [--budget STATES]       the stage of a share code as WORD<TAB>ROW/ROW/..., then its\n"
    "                                      proven optimal drags\n"
    "  --help                              this text\n";

constexpr uint64_t kDefaultSeed = 20261224;
// verify --quick: a smoke test of every stage for ctest, cheap on two cores.
constexpr uint64_t kQuickProofStates = 10'000;

[[noreturn]] void Bad(const std::string& msg) {
  std::fprintf(stderr, "tolvar-levels: %s (see --help)\n", msg.c_str());
  std::exit(2);
}

long long IntArg(const std::vector<std::string>& args, size_t& i, const char* name, long long low = LLONG_MIN,
                 long long high = LLONG_MAX) {
  if (i + 1 >= args.size()) Bad(std::string("missing value of ") + name);
  const auto v = WholeNumber(args[++i], low, high);
  if (!v) Bad(std::string("bad value of ") + name + ": " + args[i]);
  return *v;
}

int LevelArg(const std::string& s) {
  const auto v = WholeNumber(s, 1, static_cast<long long>(AllLevels::_levels.size()));
  if (!v) Bad("no such level: " + s);
  return static_cast<int>(*v);
}

int CountChar(const std::vector<std::string>& rows, char ch) {
  int n = 0;
  for (const auto& r : rows)
    for (char c : r) n += c == ch;
  return n;
}

double PeakMiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// The per-stage column of the pieces: trick blocks that matter of those on the board, and
// the teleport pair if any ("tp" when it matters, "tp?" when that was not shown).
std::string PiecesText(const StageReport& r, bool checked, bool hasPair) {
  if (!checked) return "";
  std::string text = std::to_string(r.tricksMattering) + "/" + std::to_string(r.tricks);
  if (hasPair) text += r.teleportMatters == std::optional<bool>(true) ? " tp" : " tp?";
  return text;
}

int Verify(bool quick, uint64_t budget) {
  const auto& levels = AllLevels::_levels;
  const auto& optima = StageOptima();
  std::map<int, std::vector<std::string>> bad = CatalogueViolations(levels);
  if (optima.size() != levels.size()) bad[0].push_back("optima table holds " + std::to_string(optima.size()) + " entries");
  StageBudgets budgets;
  budgets.proofNodes = quick ? kQuickProofStates : budget;
  budgets.checkPieces = !quick;
  int pairs = 0, reproven = 0;
  std::vector<int> beyond;
  std::vector<int> setups(levels.size(), 0);
  const std::vector<int> repeats = RepeatsOf(levels);
  double total = 0;
  std::printf("%-5s %-5s %-9s %-7s %-9s %-5s %-7s %-6s %s\n", "level", "size", "word", "optimal", "proven", "setup",
              "matter", "alike", "time");
  for (size_t k = 0; k < levels.size() && k < optima.size(); ++k) {
    const int index = static_cast<int>(k);
    const LevelSettings& ls = levels[k];
    const bool pair = CountChar(ls.board, '[') > 0;
    pairs += pair;
    const StageReport r = CheckStage(index, ls, optima[k], budgets);
    auto& why = bad[index + 1];
    why.insert(why.end(), r.violations.begin(), r.violations.end());
    setups[k] = r.setupDrags;
    reproven += r.reproven;
    if (!r.reproven) beyond.push_back(index + 1);
    total += r.seconds;
    const std::string proven = r.reproven ? "again" : ">= " + std::to_string(r.boundReached) + " here";
    const bool generated = GroupOf(index) > 0 && !FindGivenLevel(index + 1);
    const std::string alike = repeats[k] ? "=" + std::to_string(repeats[k]) : "none";
    std::printf("%-5d %-5s %-9s %-7d %-9s %-5d %-7s %-6s %.3fs%s\n", index + 1,
                (std::to_string(ls.board.size()) + "x" + std::to_string(ls.board[0].size())).c_str(), ls.word.c_str(),
                optima[k].moves, proven.c_str(), r.setupDrags, PiecesText(r, generated && !quick, pair).c_str(),
                alike.c_str(), r.seconds, why.empty() ? "" : "  VIOLATION");
    std::fflush(stdout);
    if (why.empty()) bad.erase(index + 1);
  }
  for (auto& [level, reasons] : LadderViolations(levels, optima, setups))
    bad[level].insert(bad[level].end(), reasons.begin(), reasons.end());
  std::printf("\n%-5s %-6s %-5s %-5s %s\n", "group", "median", "least", "most", "median setup");
  for (int g = 0; g < GroupCount(); ++g) {
    const GroupFigures f = FiguresOf(g, optima, setups);
    std::printf("%-5d %-6.1f %-5d %-5d %.1f\n", g, f.median, f.least, f.most, f.medianSetup);
  }
  int violations = 0;
  for (auto& [level, reasons] : bad)
    for (auto& r : reasons) {
      std::fprintf(stderr, "%s: %s\n", level ? ("level " + std::to_string(level)).c_str() : "catalogue", r.c_str());
      ++violations;
    }
  std::printf("\n%zu stages, %d with a teleport pair, %d optima proven again, %d violations, %.1fs%s\n",
              levels.size(), pairs, reproven, violations, total, quick ? " (quick)" : "");
  if (!quick)
    for (int level : beyond)
      std::printf("level %d: its proof needs more than this budget; tolvar-levels verify --prove %d\n", level, level);
  return violations ? 1 : 0;
}

// The stored optimum of one level proven again on every thread: the stored solution
// replays, and no solution has a drag fewer.
int Prove(int level, int threads) {
  const int index = level - 1;
  const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(index)];
  const StageOptimum& so = StageOptima()[static_cast<size_t>(index)];
  const auto p = MakePuzzle(ls.board, ls.word, CatalogueOptions(index));
  if (!p) {
    std::fprintf(stderr, "tolvar-levels: level %d cannot be represented by the solver\n", level);
    return 1;
  }
  if (auto err = CheckSolution(*p, so.solution)) {
    std::fprintf(stderr, "tolvar-levels: level %d: stored solution: %s\n", level, err->c_str());
    return 1;
  }
  std::printf("level %d: the stored solution of %d drags replays through the rules\n", level, so.moves);
  const Tables tables(*p);
  ProofOptions options;
  options.threads = threads;
  options.progress = [](int depth, uint64_t states, double seconds) {
    std::fprintf(stderr, "  %d drags deep: %llu states, %.1fs\n", depth, static_cast<unsigned long long>(states), seconds);
  };
  const ProofResult r = ProveWithin(*p, tables, so.moves - 1, options);
  std::printf("level %d: %s; %llu states, %.1fs on %d threads, peak %.0f MiB\n", level,
              r.exhausted ? ("no solution of " + std::to_string(so.moves - 1) + " drags or fewer: " +
                             std::to_string(so.moves) + " is optimal")
                                .c_str()
                          : r.solved ? ("a solution of " + std::to_string(r.moves.size()) + " drags beats the table")
                                           .c_str()
                                     : "not decided within the state limit",
              static_cast<unsigned long long>(r.states), r.seconds, threads, PeakMiB());
  return r.exhausted ? 0 : 1;
}

int SolveCmd(int level, uint64_t budget) {
  AllLevels::BuildCatalogue();
  const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(level - 1)];
  auto p = MakePuzzle(ls.board, ls.word, CatalogueOptions(level - 1));
  if (!p) {
    std::fprintf(stderr, "tolvar-levels: level %d cannot be represented by the solver\n", level);
    return 1;
  }
  Result r = SolveBest(*p, budget);
  std::vector<Move> moves = r.moves;
  const StageOptimum& so = StageOptima()[static_cast<size_t>(level - 1)];
  int lb = r.lowerBound;
  bool optimal = r.optimal;
  if (!optimal) {
    lb = std::max(lb, so.lowerBound);
    if (auto mv = DecodeMoves(*p, so.solution); mv && (!r.solved || static_cast<int>(mv->size()) < r.cost)) {
      moves = *mv;
      optimal = so.proven;
    }
    if (!r.solved && moves.empty()) {
      std::fprintf(stderr, "tolvar-levels: no solution found for level %d within the budget\n", level);
      return 1;
    }
  }
  Grid g = p->grid0;
  for (const Move& m : moves) {
    const Cell c = p->CellOf(m.from);
    const char ch = g.Current(c.row, c.col);
    if (ch == '-')
      std::printf("drag trick %d,%d %s\n", c.row, c.col, DirName(m.dir));
    else
      std::printf("drag %c %s\n", ch, DirName(m.dir));
    Slide(g, c, m.dir);
  }
  std::printf("moves %zu\n", moves.size());
  if (!optimal)
    std::fprintf(stderr, "tolvar-levels: not proven optimal; proven lower bound %d\n", lb);
  return 0;
}

int GenerateOne(int group, int position, uint64_t seed, int attempt) {
  for (const StagePlan& plan : CataloguePlan(seed)) {
    if (plan.group != group || plan.position != position - 1) continue;
    const auto g = Generate(AttemptOf(plan, attempt), GeneratorLimits{});
    if (!g) {
      std::fprintf(stderr, "tolvar-levels: no stage found for that plan\n");
      return 1;
    }
    for (const auto& r : g->rows) std::printf("%s\n", r.c_str());
    std::printf("word %s\noptimal %d, setup %d\nsolution %s\n%d boards tried (generator version %d)\n",
                g->word.c_str(), g->optimum, g->setupDrags, EncodeMoves(*MakePuzzle(g->rows, g->word), g->solution).c_str(),
                g->steps, kGeneratorVersion);
    return 0;
  }
  std::fprintf(stderr, "tolvar-levels: group %d position %d is a given stage\n", group, position);
  return 1;
}

// Each line's stage as its code, the line's level number kept in front; one line naming the
// line and the rule for a board that breaks the format, and nothing printed for it.
int CodeCmd(const std::string& path) {
  std::ifstream file;
  if (path != "-") {
    file.open(path);
    if (!file) Bad("cannot read " + path);
  }
  std::istream& in = path == "-" ? std::cin : file;
  std::string line;
  int number = 0, broken = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '\t') fields.emplace_back();
      else fields.back() += c;
    }
    if (fields.size() < 2 || fields.size() > 3) {
      std::fprintf(stderr, "tolvar-levels: %s:%d: expected [LEVEL<TAB>]WORD<TAB>ROW/ROW/...\n", path.c_str(), number);
      ++broken;
      continue;
    }
    const SharedStage stage{fields[fields.size() - 2], SplitRows(fields.back())};
    if (const auto why = FormatViolations(stage.word, stage.board); !why.empty()) {
      std::fprintf(stderr, "tolvar-levels: %s:%d: %s\n", path.c_str(), number, why[0].c_str());
      ++broken;
      continue;
    }
    if (fields.size() == 3) std::printf("%s\t", fields[0].c_str());
    std::printf("%s\n", StageCode(stage).c_str());
  }
  return broken ? 2 : 0;
}

int DecodeCmd(const std::string& code, uint64_t budget) {
  const StageCodeReading reading = ReadStageCode(code);
  if (reading.fault != StageCodeFault::kNone) Bad(std::string("not a stage's code: ") + Describe(reading.fault));
  std::printf("%s\t%s\n", reading.stage.word.c_str(), JoinRows(reading.stage.board).c_str());
  const StageProof proof = ProveStage(reading.stage, budget);
  if (proof.outcome != StageProofOutcome::kProven) {
    std::fprintf(stderr, "tolvar-levels: not playable: %s\n", Describe(proof.outcome));
    return 1;
  }
  std::printf("optimal drags %d\nsolution %s\n", proof.drags, proof.solution.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Bad("no command");
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  const std::string cmd = args[0];
  AllLevels::BuildCatalogue();
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (cmd == "verify") {
    bool quick = false;
    int prove = 0;
    long long threads = cores;
    uint64_t budget = StageBudgets{}.proofNodes;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--quick") quick = true;
      else if (args[i] == "--budget") budget = static_cast<uint64_t>(IntArg(args, i, "--budget", 1));
      else if (args[i] == "--prove") prove = static_cast<int>(IntArg(args, i, "--prove", 1, STAGE_COUNT));
      else if (args[i] == "--threads") threads = IntArg(args, i, "--threads", 1, 1024);
      else Bad("unknown option of verify: " + args[i]);
    }
    return prove ? Prove(prove, static_cast<int>(threads)) : Verify(quick, budget);
  }
  if (cmd == "solve") {
    if (args.size() < 2) Bad("solve needs a level number");
    const int level = LevelArg(args[1]);
    uint64_t budget = 30'000'000;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--budget") budget = static_cast<uint64_t>(IntArg(args, i, "--budget", 1));
      else Bad("unknown option of solve: " + args[i]);
    }
    return SolveCmd(level, budget);
  }
  if (cmd == "export") {
    if (args.size() > 1) Bad("export takes no arguments");
    for (size_t k = 0; k < AllLevels::_levels.size(); ++k) {
      const auto& ls = AllLevels::_levels[k];
      std::printf("%zu\t%s\t%s\n", k + 1, ls.word.c_str(), JoinRows(ls.board).c_str());
    }
    return 0;
  }
  if (cmd == "show") {
    if (args.size() != 2) Bad("show needs one level number");
    const int level = LevelArg(args[1]);
    const auto& ls = AllLevels::_levels[static_cast<size_t>(level - 1)];
    const StageOptimum& so = StageOptima()[static_cast<size_t>(level - 1)];
    std::printf("level %d  word %s  %zux%zu  group %d\n", level, ls.word.c_str(), ls.board.size(), ls.board[0].size(),
                GroupOf(level - 1));
    for (const auto& r : ls.board) std::printf("  %s\n", r.c_str());
    if (so.proven) std::printf("optimal drags %d\n", so.moves);
    else std::printf("best known %d drags, proven lower bound %d\n", so.moves, so.lowerBound);
    return 0;
  }
  if (cmd == "daily") {
    if (args.size() != 2) Bad("daily needs one date, YYYY-MM-DD");
    if (!DayOfDate(args[1])) Bad("not a date YYYY-MM-DD: " + args[1]);
    const auto daily = MakeDailyStage(args[1]);
    if (!daily) {
      std::fprintf(stderr, "tolvar-levels: no stage of %s was proven within the generator's limits\n", args[1].c_str());
      return 1;
    }
    std::printf("%s\t%s\t%s\n", daily->date.c_str(), daily->word.c_str(), JoinRows(daily->rows).c_str());
    std::printf("optimal drags %d\n", daily->drags);
    return 0;
  }
  if (cmd == "code") {
    if (args.size() != 2) Bad("code needs one FILE, or - for standard input");
    return CodeCmd(args[1]);
  }
  if (cmd == "decode") {
    if (args.size() < 2) Bad("decode needs a code");
    uint64_t budget = kStageProofNodes;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--budget") budget = static_cast<uint64_t>(IntArg(args, i, "--budget", 1));
      else Bad("unknown option of decode: " + args[i]);
    }
    return DecodeCmd(args[1], budget);
  }
  if (cmd == "generate") {
    long long group = -1, position = -1, seed = static_cast<long long>(kDefaultSeed), threads = cores, attempt = 0;
    bool all = false;
    std::string out = ".";
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--all") all = true;
      else if (args[i] == "--group") group = IntArg(args, i, "--group", 1, GroupCount() - 1);
      else if (args[i] == "--position") position = IntArg(args, i, "--position", 1, StagesPerGroup());
      else if (args[i] == "--seed") seed = IntArg(args, i, "--seed", 0);
      else if (args[i] == "--attempt") attempt = IntArg(args, i, "--attempt", 0, 1000);
      else if (args[i] == "--threads") threads = IntArg(args, i, "--threads", 1, 1024);
      else if (args[i] == "--out") {
        if (i + 1 >= args.size()) Bad("missing value of --out");
        out = args[++i];
      } else Bad("unknown option of generate: " + args[i]);
    }
    if (all) {
      AuthoringOptions o;
      o.masterSeed = static_cast<uint64_t>(seed);
      o.threads = static_cast<int>(threads);
      auto stages = AuthorCatalogue(o, [](const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); });
      std::ofstream(out + "/src/board/all_levels_catalogue.cpp") << CatalogueSource(stages, o);
      std::ofstream(out + "/src/board/stage_optima.cpp") << OptimaSource(stages, o);
      return 0;
    }
    if (group < 0) Bad("generate needs --group (or --all)");
    if (position < 0) Bad("generate needs --position");
    return GenerateOne(static_cast<int>(group), static_cast<int>(position), static_cast<uint64_t>(seed),
                       static_cast<int>(attempt));
  }
  Bad("unknown command: " + cmd);
}
