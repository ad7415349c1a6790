// Guide blocks: on the introductory stages faint digits mark the cells where the word's
// blocks have to end up. Pictures only; they take no part in play.
#include <vector>

#include "board/block.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "platform/scene.h"

namespace tolvar {

namespace {

struct Guide {
  int row, col;
  const char* digit;
};

// By level number, for stage group 0 only; the cells refer to the boards of levels 1 to 11.
const std::vector<std::vector<Guide>>& GuideTable() {
  static const std::vector<std::vector<Guide>> table = {
      {{3, 4, "1"}, {2, 4, "2"}, {1, 4, "3"}},
      {{4, 3, "1"}, {4, 2, "2"}, {4, 1, "3"}},
      {{3, 1, "1"}, {3, 2, "2"}, {3, 3, "3"}},
      {{1, 4, "1"}, {1, 3, "2"}, {1, 2, "3"}, {1, 1, "4"}},
      {{3, 1, "1"}, {3, 2, "2"}, {3, 3, "3"}, {3, 4, "4"}},
      {{1, 1, "1"}, {1, 2, "2"}, {1, 3, "3"}, {1, 4, "4"}, {1, 5, "5"}},
      {{4, 3, "1"}, {3, 3, "2"}, {2, 3, "3"}, {1, 3, "4"}},
      {{4, 4, "1"}, {3, 4, "2"}, {2, 4, "3"}, {1, 4, "4"}},
      {{3, 1, "1"}, {3, 2, "2"}, {3, 3, "3"}, {3, 4, "4"}},
      {{3, 1, "1"}, {3, 2, "2"}, {3, 3, "3"}},
      {{4, 5, "1"}},
  };
  return table;
}

const Color kGuidePicture = *Color::FromHtml("#FFFFFF40");
const Color kGuideText = *Color::FromHtml("#E7AA2720");

}  // namespace

void Level::GenerateGuideBlock(int i, int j, Vec3 pos) {
  const auto& table = GuideTable();
  if (stageId != 0 || levelNum < 1 || levelNum > static_cast<int>(table.size())) return;
  for (const Guide& g : table[static_cast<size_t>(levelNum - 1)])
    if (g.row == i && g.col == j) GenerateGuideBlockTask(pos, g.digit);
}

GameObject& Level::GenerateGuideBlockTask(Vec3 pos, const std::string& num) {
  GameObject& guide = scene().Instantiate(gm->blockTemplate, gameObject());
  guide.SetName("GuideBlock");
  guide.localScale = Vec3{1, 1, 1} * (size * kBlockScale);
  guide.localPosition = pos;
  if (Block* block = guide.Get<Block>()) {
    for (GameObject* text : {block->letterText, block->shadowText})
      if (auto* mesh = text ? text->Get<TextMesh>() : nullptr) mesh->text = num;
    guide.RemoveComponent(*block);
  }
  if (auto* picture = guide.Get<PictureRenderer>()) picture->color = kGuidePicture;
  if (GameObject* text = guide.Child("Text"))
    if (auto* mesh = text->Get<TextMesh>()) mesh->color = kGuideText;
  if (GameObject* shadow = guide.Child("Shadow")) shadow->SetActive(false);
  if (auto* box = guide.Get<BoxCollider2D>()) guide.RemoveComponent(*box);
  return guide;
}

}  // namespace tolvar
