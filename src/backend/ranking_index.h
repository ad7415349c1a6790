#pragma once
// One board's ranking in memory, ordered by (score, arrival): rank, top and count in
// logarithmic time or better, which an SQL count of better rows cannot give at 10,000
// players on 220 boards.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tolvar {

class RankingIndex {
 public:
  struct Entry {
    float score = 0;
    std::uint64_t arrival = 0;
    std::uint32_t player = 0;
  };

  // True when the player has no entry or `score` is strictly better than it.
  bool IsImprovement(std::uint32_t player, float score) const;
  void Put(const Entry& entry);
  std::size_t Count() const { return ordered_.size(); }
  const std::vector<Entry>& Ordered() const { return ordered_; }
  const Entry* Find(std::uint32_t player) const;
  std::size_t RankOf(const Entry& entry) const;

 private:
  std::vector<Entry> ordered_;
  std::unordered_map<std::uint32_t, Entry> byPlayer_;
};

}  // namespace tolvar
