/*
 * Holds each player's one entry twice, in a vector sorted lowest score first with ties to the
 * earlier arrival, and in a map by player, so a rank is a binary search and a player's entry a
 * hash lookup.
 */
#include "backend/ranking_index.h"

#include <algorithm>

namespace tolvar {
namespace {

bool Before(const RankingIndex::Entry& a, const RankingIndex::Entry& b) {
  return a.score != b.score ? a.score < b.score : a.arrival < b.arrival;
}

}  // namespace

bool RankingIndex::IsImprovement(std::uint32_t player, float score) const {
  const Entry* current = Find(player);
  return current == nullptr || score < current->score;
}

const RankingIndex::Entry* RankingIndex::Find(std::uint32_t player) const {
  const auto found = byPlayer_.find(player);
  return found == byPlayer_.end() ? nullptr : &found->second;
}

std::size_t RankingIndex::RankOf(const Entry& entry) const {
  return static_cast<std::size_t>(std::lower_bound(ordered_.begin(), ordered_.end(), entry, Before) -
                                  ordered_.begin());
}

void RankingIndex::Put(const Entry& entry) {
  // The old entry leaves the vector while the map still has its old score and arrival, since those
  // are what find its place.
  if (const Entry* current = Find(entry.player)) {
    ordered_.erase(ordered_.begin() + static_cast<std::ptrdiff_t>(RankOf(*current)));
  }
  ordered_.insert(std::upper_bound(ordered_.begin(), ordered_.end(), entry, Before), entry);
  byPlayer_[entry.player] = entry;
}

}  // namespace tolvar
