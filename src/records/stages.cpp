/*
 * Turns level numbers into leaderboard board names and back, with one shared prefix so that both
 * directions agree.
 */
#include "records/stages.h"

#include <charconv>

namespace tolvar {

namespace {
constexpr std::string_view BOARD_PREFIX = "lb";
}

std::string BoardName(int levelNum) {
  std::string name(BOARD_PREFIX);
  name += std::to_string(levelNum);
  return name;
}

std::vector<std::string> BoardNames(int stageCount) {
  std::vector<std::string> names;
  for (int levelNum = 1; levelNum <= stageCount; ++levelNum) names.push_back(BoardName(levelNum));
  return names;
}

std::optional<int> LevelNumOfBoard(std::string_view board) {
  if (!board.starts_with(BOARD_PREFIX)) return std::nullopt;
  const std::string_view digits = board.substr(BOARD_PREFIX.size());
  // from_chars alone would take lb07 and lb-7; a first digit of 1 to 9 leaves each level one
  // spelling.
  if (digits.empty() || digits.front() < '1' || digits.front() > '9') return std::nullopt;
  int levelNum = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), levelNum);
  // Refuses trailing text, as in lb7x, and numbers too large for int.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return levelNum;
}

}  // namespace tolvar
