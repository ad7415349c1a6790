// tolvar-levels: the level tool. verify, solve N, export, show N, generate.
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
#include "board/stage_optima.h"
#include "records/stages.h"
#include "solver/authoring.h"
#include "solver/generator.h"
#include "solver/solver.h"

using namespace tolvar;
using namespace tolvar::solver;

namespace {

const char* kUsage =
    "usage: tolvar-levels COMMAND [options]\n"
    "  verify [--quick] [--budget NODES]   check every stage: format, shape table, stored optima\n"
    "  solve N [--budget NODES]            an optimal solution of level N, one drag per line\n"
    "  export                              every stage as LEVEL<TAB>WORD<TAB>ROW/ROW/...\n"
    "  show N                              the board of level N as text\n"
    "  generate --group G --position P [--seed S] [--band LO-HI]\n"
    "                                      author one stage (group 1-10, position 1-20)\n"
    "  generate --all [--seed S] [--out DIR] [--threads T]\n"
    "                                      author the whole catalogue into DIR/src/board\n"
    "  --help                              this text\n";

// Never returns, so callers may use a parsed value right after the check that leads here, and main
// may end on it.
[[noreturn]] void Bad(const std::string& msg) {
  std::fprintf(stderr, "tolvar-levels: %s (see --help)\n", msg.c_str());
  std::exit(2);
}

long long IntArg(const std::vector<std::string>& args, size_t& i, const char* name) {
  if (i + 1 >= args.size()) Bad(std::string("missing value of ") + name);
  const auto v = WholeNumber(args[++i], LLONG_MIN, LLONG_MAX);
  if (!v) Bad(std::string("bad value of ") + name + ": " + args[i]);
  return *v;
}

// Needs the catalogue built first, as its size is the upper limit. The level returned still counts
// from 1.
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

int Verify(bool quick, uint64_t budget) {
  AllLevels::BuildCatalogue();
  const auto& levels = AllLevels::_levels;
  const auto& optima = StageOptima();
  std::map<int, std::vector<std::string>> bad = CatalogueViolations(levels);
  if (optima.size() != levels.size()) bad[0].push_back("optima table holds " + std::to_string(optima.size()) + " entries");
  int pairs = 0, nonSquare = 0, proven = 0;
  double total = 0;
  std::printf("%-5s %-5s %-9s %-5s %-8s %-14s %s\n", "level", "size", "word", "trick", "teleport", "optimal", "time");
  for (size_t k = 0; k < levels.size(); ++k) {
    const int index = static_cast<int>(k);
    const LevelSettings& ls = levels[k];
    auto& why = bad[index + 1];
    const bool tp = CountChar(ls.board, '[') > 0;
    pairs += tp;
    const int R = static_cast<int>(ls.board.size()), C = static_cast<int>(ls.board[0].size());
    nonSquare += R != C;
    std::string opt = "-";
    const auto t0 = std::chrono::steady_clock::now();
    if (k < optima.size()) {
      const StageOptimum& so = optima[k];
      if (so.level != index + 1) why.push_back("optima table out of order");
      auto p = MakePuzzle(ls.board, ls.word, CatalogueOptions(index));
      if (!p) {
        why.push_back("the solver cannot represent the board");
      } else {
        if (auto err = CheckSolution(*p, so.solution)) why.push_back("stored solution: " + *err);
        if (auto mv = DecodeMoves(*p, so.solution); mv && static_cast<int>(mv->size()) != so.moves)
          why.push_back("stored solution has " + std::to_string(mv->size()) + " drags, table says " + std::to_string(so.moves));
        if (so.lowerBound > so.moves || (so.proven && so.lowerBound != so.moves)) why.push_back("inconsistent lower bound");
        // Re-prove: no solution shorter than the stored optimum (or the stored lower bound).
        const bool heavy = so.level == 80;
        Limits lim;
        lim.maxNodes = heavy ? std::min<uint64_t>(budget, quick ? 3'000'000 : budget) : (quick ? budget / 8 : budget);
        lim.maxCost = so.lowerBound - 1;
        const Result r = Search(*p, lim);
        if (r.solved) {
          why.push_back("a solution of " + std::to_string(r.cost) + " drags beats the stored bound");
        } else if (!r.exhausted && !(quick && heavy)) {
          if (!quick) why.push_back("could not re-prove the bound " + std::to_string(so.lowerBound) + " within the budget");
        }
        const bool rechecked = r.exhausted;
        if (so.proven) {
          ++proven;
          opt = std::to_string(so.moves) + (rechecked ? "" : " (stored)");
        } else {
          opt = std::to_string(so.lowerBound) + ".." + std::to_string(so.moves) + (rechecked ? "" : " (lb stored)");
          if (!rechecked && heavy) {
            // Bounded effort: the proven range of this run.
            opt = std::to_string(std::max(r.lowerBound, 0)) + "/" + std::to_string(so.lowerBound) + ".." + std::to_string(so.moves);
          }
        }
        if (index >= 20) {
          if (so.moves < 2) why.push_back("solved in fewer than two drags");
          const bool given = FindGivenLevel(index + 1) != nullptr;
          const Band band = BandOf(index / 20);
          if (!given && (so.moves < band.lo || so.moves > band.hi))
            why.push_back("optimum " + std::to_string(so.moves) + " outside the band " + std::to_string(band.lo) + ".." + std::to_string(band.hi));
          if (!quick && !given) {
            if (tp && so.proven) {
              auto m = TeleportMatters(ls.board, ls.word, so.moves, budget);
              if (m && !*m) why.push_back("the teleport pair does not matter");
            }
            if (CountChar(ls.board, '-') > 0 && so.proven) {
              auto m = TricksMatter(ls.board, ls.word, so.moves, budget);
              if (m && !*m) why.push_back("the trick blocks do not matter");
            }
          }
        }
      }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += secs;
    std::printf("%-5d %-5s %-9s %-5d %-8s %-14s %.3fs%s\n", index + 1, (std::to_string(R) + "x" + std::to_string(C)).c_str(),
                ls.word.c_str(), CountChar(ls.board, '-'), tp ? "yes" : "no", opt.c_str(), secs, why.empty() ? "" : "  VIOLATION");
    std::fflush(stdout);
    if (why.empty()) bad.erase(index + 1);
  }
  // Difficulty rises within each group: the last stage of a group is its hardest.
  for (int g = 1; g < 11 && optima.size() == STAGE_COUNT; ++g) {
    int maxMoves = 0;
    for (int k = g * 20; k < g * 20 + 19; ++k)
      if (k != 79 && k != 158) maxMoves = std::max(maxMoves, optima[static_cast<size_t>(k)].moves);
    if (optima[static_cast<size_t>(g * 20 + 19)].moves < maxMoves && g * 20 + 19 != 79)
      bad[g * 20 + 20].push_back("not the hardest stage of its group");
  }
  int violations = 0;
  for (auto& [level, reasons] : bad) {
    if (reasons.empty()) continue;
    for (auto& r : reasons) {
      std::fprintf(stderr, "%s: %s\n", level ? ("level " + std::to_string(level)).c_str() : "catalogue", r.c_str());
      ++violations;
    }
  }
  std::printf("%zu stages, %d with a teleport pair, %d non-square, %d optima proven, %d violations, %.1fs%s\n",
              levels.size(), pairs, nonSquare, proven, violations, total, quick ? " (quick)" : "");
  return violations ? 1 : 0;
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
  // Without a proof from this run, the stored entry helps out: the higher of the two lower bounds
  // is kept, and the stored solution replaces the run's if the run found none or a longer one.
  // With 14 found and 12 stored, the 12 are printed, and count as optimal if the table says they
  // were proven.
  if (!optimal) {
    lb = std::max(lb, so.lowerBound);
    if (auto mv = DecodeMoves(*p, so.solution); mv && (!r.solved || static_cast<int>(mv->size()) < r.cost)) {
      moves = *mv;
      optimal = so.proven;
    }
    // Reached with no moves when the search found nothing and the stored solution gave nothing to
    // fall back on.
    if (!r.solved && moves.empty()) {
      std::fprintf(stderr, "tolvar-levels: no solution found for level %d within the budget\n", level);
      return 1;
    }
  }
  // Replays the moves on a copy of the start grid. A move holds only a cell and a direction, so
  // the piece's name has to be read from the grid as it stands just before that drag.
  Grid g = p->grid0;
  for (const Move& m : moves) {
    const Cell c = p->CellOf(m.from);
    // Trick blocks all show as '-', so a character would not tell them apart; they are named by
    // row and column instead.
    const char ch = g.Current(c.row, c.col);
    if (ch == '-')
      std::printf("drag trick %d,%d %s\n", c.row, c.col, DirName(m.dir));
    else
      std::printf("drag %c %s\n", ch, DirName(m.dir));
    // Must follow the printing: it moves the piece away, and the next move's cell refers to the
    // board after this slide.
    Slide(g, c, m.dir);
  }
  std::printf("moves %zu\n", moves.size());
  // Goes to stderr so that stdout holds just the drags and their count. The status stays 0, as a
  // solution was found.
  if (!optimal)
    std::fprintf(stderr, "tolvar-levels: not proven optimal; proven lower bound %d\n", lb);
  return 0;
}

int Generate1(int group, int position, uint64_t seed, int lo, int hi) {
  StagePlan plan;
  plan.index = group * 20 + position - 1;
  plan.group = group;
  plan.position = position - 1;
  plan.target = hi > 0 ? (lo + hi) / 2 : TargetOf(group, position - 1);
  plan.seed = seed;
  const StageShape sh = ShapeOf(plan.index);
  plan.teleport = true;
  plan.tricksMin = 1;
  plan.tricksMax = std::max(1, std::min(7, sh.rows - 4));
  GeneratorLimits lim;
  lim.tolerance = hi > 0 ? (hi - lo + 1) / 2 : 0;
  auto g = Generate(plan, lim);
  if (!g) {
    std::fprintf(stderr, "tolvar-levels: no stage found for that plan\n");
    return 1;
  }
  for (const auto& r : g->rows) std::printf("%s\n", r.c_str());
  auto p = MakePuzzle(g->rows, g->word);
  std::printf("word %s\noptimal %d\nsolution %s\nseed %llu attempt %d (generator version %d)\n", g->word.c_str(), g->result.cost,
              EncodeMoves(*p, g->result.moves).c_str(), static_cast<unsigned long long>(seed), g->attempt, kGeneratorVersion);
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
  if (cmd == "verify") {
    bool quick = false;
    uint64_t budget = 16'000'000;  // level 80's bound of 19 takes 12 million states
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--quick") quick = true;
      else if (args[i] == "--budget") budget = static_cast<uint64_t>(IntArg(args, i, "--budget"));
      else Bad("unknown option of verify: " + args[i]);
    }
    return Verify(quick, budget);
  }
  if (cmd == "solve") {
    if (args.size() < 2) Bad("solve needs a level number");
    const int level = LevelArg(args[1]);
    uint64_t budget = 30'000'000;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--budget") budget = static_cast<uint64_t>(IntArg(args, i, "--budget"));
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
                (level - 1) / 20);
    for (const auto& r : ls.board) std::printf("  %s\n", r.c_str());
    if (so.proven) std::printf("optimal drags %d\n", so.moves);
    else std::printf("best known %d drags, proven lower bound %d\n", so.moves, so.lowerBound);
    return 0;
  }
  if (cmd == "generate") {
    long long group = -1, position = -1, seed = 20261223, threads = std::thread::hardware_concurrency();
    int lo = 0, hi = 0;
    bool all = false;
    std::string out = ".";
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--all") all = true;
      else if (args[i] == "--group") group = IntArg(args, i, "--group");
      else if (args[i] == "--position") position = IntArg(args, i, "--position");
      else if (args[i] == "--seed") seed = IntArg(args, i, "--seed");
      else if (args[i] == "--threads") threads = IntArg(args, i, "--threads");
      else if (args[i] == "--out") {
        if (i + 1 >= args.size()) Bad("missing value of --out");
        out = args[++i];
      } else if (args[i] == "--band") {
        if (i + 1 >= args.size() || std::sscanf(args[i + 1].c_str(), "%d-%d", &lo, &hi) != 2 || lo < 1 || hi < lo)
          Bad("bad value of --band (LO-HI)");
        ++i;
      } else Bad("unknown option of generate: " + args[i]);
    }
    if (all) {
      AuthoringOptions o;
      o.masterSeed = static_cast<uint64_t>(seed);
      o.threads = static_cast<int>(std::max(1LL, threads));
      auto stages = AuthorCatalogue(o, [](const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); });
      std::ofstream(out + "/src/board/all_levels_catalogue.cpp") << CatalogueSource(stages, o);
      std::ofstream(out + "/src/board/stage_optima.cpp") << OptimaSource(stages, o);
      return 0;
    }
    if (group < 1 || group > 10) Bad("generate needs --group 1..10 (or --all)");
    if (position < 1 || position > 20) Bad("generate needs --position 1..20");
    return Generate1(static_cast<int>(group), static_cast<int>(position), static_cast<uint64_t>(seed), lo, hi);
  }
  Bad("unknown command: " + cmd);
}
