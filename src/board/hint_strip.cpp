// The hint strip: a row of small block pictures in the play screen that spells the word.
#include <algorithm>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"

namespace tolvar {

namespace {
// Caps the pictures on small boards: a board of size 1.55 gives 0.8, while one of size 0.55 gives
// 0.55.
constexpr float kLargestHintScale = 0.8f;
}  // namespace

// Reuses the strip's existing children as slots, one per character; a word longer than the row
// shows only its first characters. Without a current board it falls back to the largest scale and
// the colour of group 0.
void GameManager::SetHintBlock(const std::string& word) {
  if (!hintBlockParent) return;
  const AllLevels* levels = AllLevels::_instance;
  const Level* board = levels ? levels->currentLevel : nullptr;
  const float s = std::min(board ? board->size : kLargestHintScale, kLargestHintScale);
  const int stageGroup = board ? board->stageId : 0;
  const auto& children = hintBlockParent->children();
  for (size_t k = 0; k < children.size(); ++k) {
    GameObject& child = *children[k];
    // Spare slots are switched off rather than destroyed, so a longer word can switch them on
    // again.
    if (k >= word.size()) {
      child.SetActive(false);
      continue;
    }
    child.localScale = {s, s, s};
    child.SetActive(true);
    const std::string ch(1, word[k]);
    TextLabel* label = child.children().empty() ? nullptr : child.children()[0]->Get<TextLabel>();
    Image* image = child.Get<Image>();
    if (useSprites) {
      if (image) image->picture = letterFolderPath + ch + "_128x128";
      if (label) label->text = "";
    } else {
      if (image) image->picture = letterFolderPath + Level::ColourWord(stageGroup);
      if (label) label->text = ch;
    }
  }
}

}  // namespace tolvar
