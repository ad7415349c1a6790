/*
 * Searches breadth first for a shortest solution of at most maxCost drags, storing the kept states
 * in 64 hash tables. Each layer takes two passes over the threads with a join between them: the
 * first only reads the tables and sorts children into lists per chunk and shard, the second gives
 * each table to one thread, which inserts its lists. That split is why the tables need no locks.
 * States are only appended, so a reference of shard and index stays valid, and parent references
 * lead from the goal back to the start.
 */
#include "solver/proof.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "solver/slides.h"

namespace tolvar::solver {
namespace {

constexpr int kShardBits = 6;
constexpr int kShards = 1 << kShardBits;
constexpr size_t kChunk = 8192;  // states of a layer one thread takes at a time
constexpr uint64_t kNoParent = ~uint64_t{0};

// A stored state's address: its shard in the high half, its index there in the low.
uint64_t Ref(int shard, uint32_t index) { return uint64_t(shard) << 32 | index; }
// The shard comes from the top 6 hash bits and the table position from the low ones, so the states
// of one shard still spread over its table.
int ShardOf(uint64_t hash) { return static_cast<int>(hash >> (64 - kShardBits)); }

// The states whose hashes fall in one shard, in an open-addressing table of their own.
class Shard {
 public:
  void Prefetch(uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  bool Contains(const State& s, uint64_t hash) const {
    if (slots_.empty()) return false;
    for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      // A slot holds the low 32 hash bits above the state's index plus one, so that 0 can mean
      // empty. Equal hash bits do not prove equal states, hence the full comparison.
      const uint64_t v = slots_[at];
      if (v == 0) return false;
      if ((v >> 32) == (hash & 0xFFFFFFFF) && states[static_cast<uint32_t>(v) - 1] == s) return true;
    }
  }
  // Adds `s` unless present; its index when added.
  std::optional<uint32_t> Insert(const State& s, uint64_t hash, uint64_t parentRef, Move move) {
    // At least half the slots stay empty, which is what ends the probe loops. 1024 slots take 512
    // states; for the 513th, 1026 > 1024 doubles the table before the probe starts.
    if ((states.size() + 1) * 2 > slots_.size()) Grow();
    size_t at = hash & (slots_.size() - 1);
    for (uint64_t v; (v = slots_[at]) != 0; at = (at + 1) & (slots_.size() - 1))
      if ((v >> 32) == (hash & 0xFFFFFFFF) && states[static_cast<uint32_t>(v) - 1] == s) return std::nullopt;
    const uint32_t index = static_cast<uint32_t>(states.size());
    states.push_back(s);
    parent.push_back(parentRef);
    via.push_back(move);
    slots_[at] = (hash & 0xFFFFFFFF) << 32 | (index + 1);
    return index;
  }

  std::vector<State> states;
  std::vector<uint64_t> parent;
  std::vector<Move> via;

 private:
  void Grow() {
    std::vector<uint64_t> bigger(std::max<size_t>(1024, slots_.size() * 2), 0);
    for (uint32_t i = 0; i < states.size(); ++i) {
      // The slots keep only part of the hash, so it is computed again; Insert and Contains must
      // therefore be given HashState of the same state.
      const uint64_t hash = HashState(states[i]);
      size_t at = hash & (bigger.size() - 1);
      while (bigger[at] != 0) at = (at + 1) & (bigger.size() - 1);
      bigger[at] = (hash & 0xFFFFFFFF) << 32 | (i + 1);
    }
    slots_.swap(bigger);
  }
  std::vector<uint64_t> slots_;
};

// A child found in a layer, on its way to its shard.
struct Found {
  State state;
  uint64_t hash;
  uint64_t parent;
  Move via;
};

template <class Work>
void OnThreads(int threads, Work&& work) {
  std::vector<std::thread> pool;
  // The calling thread is a worker too, so a count of 1 starts no thread. Each new thread runs a
  // copy of `work`; the copies share their counters because the lambdas capture by reference.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

}  // namespace

ProofResult ProveWithin(const Puzzle& p, const Tables& tables, int maxCost, const ProofOptions& options) {
  const auto t0 = std::chrono::steady_clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  ProofResult res;
  std::vector<Shard> shards(kShards);
  const uint64_t startHash = HashState(p.start);
  const uint32_t startIndex = *shards[static_cast<size_t>(ShardOf(startHash))].Insert(p.start, startHash, kNoParent, {});
  std::vector<uint64_t> layer{Ref(ShardOf(startHash), startIndex)};
  std::vector<int16_t> startSums(static_cast<size_t>(tables.SumsSize()));
  tables.PlacementSums(p.start, startSums.data());
  // Both cases skip the loop below: a solved start gives an empty move list, and a start whose
  // bound exceeds maxCost ends as exhausted.
  if (IsGoal(p, p.start)) {
    res.solved = true;
    layer.clear();
  } else if (tables.Bound(p.start, startSums.data(), maxCost) > maxCost) {
    layer.clear();
  }
  const int threads = std::max(1, options.threads);
  const auto stored = [&] {
    uint64_t n = 0;
    for (const Shard& s : shards) n += s.states.size();
    return n;
  };
  uint64_t goal = kNoParent;
  std::atomic<uint64_t> expanded{0};
  for (int g = 0; !layer.empty() && goal == kNoParent; ++g) {
    // Expand the layer, chunk by chunk: each chunk's children go to per-shard lists of
    // their own, so that the shards take them in the same order however the threads ran.
    const size_t chunks = (layer.size() + kChunk - 1) / kChunk;
    std::vector<std::array<std::vector<Found>, kShards>> found(chunks);
    std::atomic<size_t> nextChunk{0};
    OnThreads(threads, [&] {
      std::vector<int16_t> sums(static_cast<size_t>(tables.SumsSize())), childSums(sums.size());
      std::vector<Child> children;
      for (size_t c; (c = nextChunk++) < chunks;) {
        const size_t end = std::min(layer.size(), (c + 1) * kChunk);
        for (size_t i = c * kChunk; i < end; ++i) {
          const uint64_t ref = layer[i];
          const State s = shards[ref >> 32].states[static_cast<uint32_t>(ref)];
          tables.PlacementSums(s, sums.data());
          ChildrenWithin(p, tables, s, sums.data(), g + 1, maxCost, children,
                         [&](uint64_t hash) { shards[static_cast<size_t>(ShardOf(hash))].Prefetch(hash); });
          for (const Child& child : children) {
            const int shard = ShardOf(child.hash);
            if (shards[static_cast<size_t>(shard)].Contains(child.state, child.hash)) continue;  // a shallower layer's
            tables.ChildSums(sums.data(), child.slot, child.move.from, child.to, childSums.data());
            // The cap is the number of drags left after this child: with maxCost 10 and g 3 it is
            // 6, and a bound of 7 gives 11 > 10. A dropped child is not stored, which costs
            // nothing, since meeting it again in a deeper layer would fail the same test.
            if (g + 1 + tables.Bound(child.state, childSums.data(), maxCost - g - 1) > maxCost) continue;
            found[c][static_cast<size_t>(shard)].push_back({child.state, child.hash, ref, child.move});
          }
        }
        expanded += end - c * kChunk;
      }
    });
    // Each shard keeps the new ones, in chunk order.
    std::vector<std::vector<uint64_t>> fresh(kShards);
    std::atomic<int> nextShard{0};
    std::atomic<uint64_t> goalFound{kNoParent};
    OnThreads(threads, [&] {
      for (int s; (s = nextShard++) < kShards;) {
        Shard& shard = shards[static_cast<size_t>(s)];
        // The first insert of a state decides its parent, so taking the chunks in order keeps the
        // moves independent of thread timing.
        for (auto& perShard : found)
          for (const Found& f : perShard[static_cast<size_t>(s)])
            if (const auto index = shard.Insert(f.state, f.hash, f.parent, f.via)) {
              const uint64_t ref = Ref(s, *index);
              fresh[static_cast<size_t>(s)].push_back(ref);
              // The first goal of the lowest shard: the same solution on every run.
              if (IsGoal(p, f.state)) {
                uint64_t best = goalFound.load();
                // A failed exchange reloads `best`, so the loop ends once this reference or a
                // lower one is stored. kNoParent is the largest value, so the first goal replaces
                // it.
                while (ref < best && !goalFound.compare_exchange_weak(best, ref)) {
                }
              }
            }
      }
    });
    goal = goalFound;
    layer.clear();
    for (auto& f : fresh) layer.insert(layer.end(), f.begin(), f.end());
    res.states = stored();
    if (options.progress) options.progress(g + 1, res.states, seconds());
    // Tested only between layers, so the count can overshoot maxStates; a goal found in the same
    // layer is still reported.
    if (res.states > options.maxStates && goal == kNoParent) {
      res.expanded = expanded;
      res.seconds = seconds();
      return res;  // neither proven nor solved
    }
  }
  if (goal != kNoParent) {
    res.solved = true;
    // Only the start has kNoParent, so the walk stops before taking its empty drag. The drags come
    // out last first, hence the reversal.
    for (uint64_t ref = goal; shards[ref >> 32].parent[static_cast<uint32_t>(ref)] != kNoParent;
         ref = shards[ref >> 32].parent[static_cast<uint32_t>(ref)])
      res.moves.push_back(shards[ref >> 32].via[static_cast<uint32_t>(ref)]);
    std::reverse(res.moves.begin(), res.moves.end());
  }
  res.exhausted = !res.solved;
  res.states = stored();
  res.expanded = expanded;
  res.seconds = seconds();
  return res;
}

}  // namespace tolvar::solver
