#pragma once
// "Make a stage": a board painted cell by cell with the piece picked from the palette (by
// touch, mouse or keys: on the grid the arrows move over the cells, Return or Space paints
// and 1 to 5 pick the piece; Tab leaves the grid for the panel's controls, and Return on the
// grid goes back to it), sized from 5 to 11 cells a side, with a line naming what it lacks
// or why a placement was refused as it happens. Check proves its optimum and opens it to be played;
// once its maker has cleared it, Share hands its code on.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/stage_draft.h"
#include "platform/behaviour.h"
#include "platform/fields.h"

namespace tolvar {

class StageMaker : public BehaviourOf<StageMaker> {
 public:
  static constexpr std::string_view kClassName = "StageMaker";
  static constexpr int kStartSide = 7;

  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;
  void Start() override;  // the menu's two buttons named
  void Update(float deltaTime) override;

  void Open();
  void Close();
  void Pick(int piece);  // the palette's order: floor, wall, digit, portal, trick
  void PaintAtPointer();
  void Paint(int row, int col);
  void ResizeRows(int step);
  void ResizeColumns(int step);
  void Check();
  void Share();

 private:
  void Show();
  void ShowCells();
  // While the keys are on the grid they paint; otherwise they go over the panel's controls.
  void KeysOnGrid(bool onGrid);
  void Say(const std::string& status);
  std::string LackText() const;

  Template cellTemplate;
  GameObject* menuMakeLabel = nullptr;
  GameObject* menuCodeLabel = nullptr;
  StageDraft draft_{kStartSide, kStartSide};
  DraftPiece piece_ = DraftPiece::kDigit;
  int cursorRow_ = 1, cursorCol_ = 1;
  std::vector<GameObject*> cells_;
  GameObject* cursor_ = nullptr;
};

}  // namespace tolvar
