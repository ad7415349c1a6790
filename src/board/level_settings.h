#pragma once
// One catalogue entry and one stage group. Plain records.
#include <string>
#include <vector>

#include "platform/color.h"

namespace tolvar {

// One stage: the word to spell and the board rows, top row first.
struct LevelSettings {
  std::string word;
  std::vector<std::string> board;
  std::string message;
  float scale = 1.0f;
};

// One stage group (a page of twenty in level selection); configured in the scene.
struct LevelGroup {
  int id = 0;
  std::string title;
  int unlockPrice = 0;
  Color c1;
  Color c2;
};

}  // namespace tolvar
