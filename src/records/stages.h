#pragma once
// The stages as the game and its backend both know them: how many there are, and the
// leaderboard board of each ("lb" followed by its level number, stage 1 on lb1).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

inline constexpr int STAGE_COUNT = 220;

std::string BoardName(int levelNum);
// The boards of stages 1 to `stageCount`, in order: those of one leaderboard answer.
std::vector<std::string> BoardNames(int stageCount = STAGE_COUNT);
// The level number of a board name as BoardName writes it (no leading zeros); nothing for
// any other text. Whether such a stage exists is the caller's to check.
std::optional<int> LevelNumOfBoard(std::string_view board);

}  // namespace tolvar
