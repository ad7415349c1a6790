#include "maker/stage_maker.h"

#include <algorithm>

#include "board/stage_code.h"
#include "game/panels.h"
#include "maker/shared_stage_play.h"
#include "maker/shared_stages.h"
#include "maker/stage_list.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {
namespace {

using Child = Behaviour::ChildPath;
constexpr Child kPanel{"", "Panel"};
constexpr Child kTitle{"", "Panel/Frame/Title"};
constexpr Child kGrid{"", "Panel/Frame/Grid"};
constexpr Child kStatus{"", "Panel/Frame/Status"};
constexpr Child kRowsLabel{"", "Panel/Frame/Size/Rows/Label"};
constexpr Child kRowsValue{"", "Panel/Frame/Size/Rows/Value"};
constexpr Child kRowsLess{"", "Panel/Frame/Size/Rows/Less/Text"};
constexpr Child kRowsMore{"", "Panel/Frame/Size/Rows/More/Text"};
constexpr Child kColumnsLabel{"", "Panel/Frame/Size/Columns/Label"};
constexpr Child kColumnsValue{"", "Panel/Frame/Size/Columns/Value"};
constexpr Child kColumnsLess{"", "Panel/Frame/Size/Columns/Less/Text"};
constexpr Child kColumnsMore{"", "Panel/Frame/Size/Columns/More/Text"};
constexpr Child kCheckLabel{"", "Panel/Frame/Check/Text"};
constexpr Child kShareLabel{"", "Panel/Frame/Share/Text"};
constexpr Child kPalette[] = {{"", "Panel/Frame/Palette/Floor"}, {"", "Panel/Frame/Palette/Wall"},
                              {"", "Panel/Frame/Palette/Digit"}, {"", "Panel/Frame/Palette/Portal"},
                              {"", "Panel/Frame/Palette/Trick"}};
constexpr DraftPiece kPieces[] = {DraftPiece::kFloor, DraftPiece::kWall, DraftPiece::kDigit, DraftPiece::kTeleport,
                                  DraftPiece::kTrick};
constexpr float kGridSide = 900;
Color Html(const char* text) { return Color::FromHtml(text).value_or(Color{}); }

// How a cell of the draft is drawn: a picture tinted, or a plain rounded shape.
struct CellLook {
  std::string picture;
  Color color;
};

CellLook LookOf(char cell) {
  if (cell >= '1' && cell <= '9') return {std::string("Letters/block_") + cell + "_128x128", Color{}};
  switch (cell) {
    case 'x': return {"", Html("#39475f")};
    case '-': return {"Letters/block_trick", Color{}};
    case '[': return {"UI/teleport", Html("#9fe8ff")};  // the entry and the exit apart
    case ']': return {"UI/teleport", Html("#ffb74d")};
    default: return {"Tiles/theme1_bright_9", Color{}};
  }
}

std::string RefusalOf(DraftRefusal refusal) {
  const MultiText& t = *MultiText::lm;
  switch (refusal) {
    case DraftRefusal::kOnTheRing:
    case DraftRefusal::kOutside: return t.RingIsWall();
    case DraftRefusal::kNoDigitLeft: return t.NoDigitLeft();
    case DraftRefusal::kPairComplete: return t.PairComplete();
    case DraftRefusal::kTricksFull: return t.TricksFull();
  }
  return "";
}

}  // namespace

void StageMaker::Fields(FieldTable& t) {
  t("cellTemplate", cellTemplate);
  t("menuMakeLabel", menuMakeLabel);
  t("menuCodeLabel", menuCodeLabel);
}

void StageMaker::Start() {
  if (!MultiText::lm) return;
  SetLabel(menuMakeLabel, MultiText::lm->MakeStage());
  SetLabel(menuCodeLabel, MultiText::lm->EnterCode());
}

std::vector<Behaviour::ChildPath> StageMaker::ChildPaths() const {
  std::vector<ChildPath> paths{kPanel,         kTitle,        kGrid,          kStatus,        kRowsLabel,
                               kRowsValue,     kRowsLess,     kRowsMore,      kColumnsLabel,  kColumnsValue,
                               kColumnsLess,   kColumnsMore,  kCheckLabel,    kShareLabel};
  paths.insert(paths.end(), std::begin(kPalette), std::end(kPalette));
  return paths;
}

void StageMaker::Open() {
  SetShown(&ChildAt(kPanel), true);
  KeysOnGrid(true);
  Show();
  Say(LackText());
}

void StageMaker::Close() { SetShown(&ChildAt(kPanel), false); }

void StageMaker::Pick(int piece) {
  piece_ = kPieces[std::clamp(piece, 0, static_cast<int>(std::size(kPieces)) - 1)];
  Show();
}

void StageMaker::KeysOnGrid(bool onGrid) {
  if (auto* canvas = gameObject().Get<Canvas>()) canvas->gameKeys = onGrid;
}

void StageMaker::PaintAtPointer() {
  if (scene().keyboardUsedLast()) return KeysOnGrid(true);  // Return on the grid: its cells again
  const Rect grid = scene().CanvasRectOf(ChildAt(kGrid));
  const Vec2 at = scene().CanvasPointOf(scene().pointer());
  const float side = kGridSide / static_cast<float>(std::max(draft_.Rows(), draft_.Columns()));
  const float left = grid.x + (grid.w - side * static_cast<float>(draft_.Columns())) / 2;
  const float top = grid.y + grid.h - (grid.h - side * static_cast<float>(draft_.Rows())) / 2;
  if (at.x < left || at.y > top) return;
  Paint(static_cast<int>((top - at.y) / side), static_cast<int>((at.x - left) / side));
}

void StageMaker::Paint(int row, int col) {
  cursorRow_ = std::clamp(row, 1, draft_.Rows() - 2);
  cursorCol_ = std::clamp(col, 1, draft_.Columns() - 2);
  const std::optional<DraftRefusal> refused = draft_.Place(row, col, piece_);
  Show();
  Say(refused ? RefusalOf(*refused) : LackText());
}

void StageMaker::ResizeRows(int step) {
  draft_.Resize(draft_.Rows() + step, draft_.Columns());
  Show();
  Say(LackText());
}

void StageMaker::ResizeColumns(int step) {
  draft_.Resize(draft_.Rows(), draft_.Columns() + step);
  Show();
  Say(LackText());
}

void StageMaker::Check() {
  const std::optional<SharedStage> stage = draft_.Stage();
  if (!stage) return Say(LackText());
  SharedStagePlay* play = scene().FindBehaviour<SharedStagePlay>();
  if (!play) return;
  play->Open(*stage, true, [this](const std::string& why) { Say(why); });
}

void StageMaker::Share() {
  const std::optional<SharedStage> stage = draft_.Stage();
  if (!stage) return Say(LackText());
  const std::optional<KeptStage> kept = SharedStages(*scene().services().stages).Find(StageCode(*stage));
  Say(kept && ShareKeptStage(scene(), *kept) ? MultiText::lm->Shared() : MultiText::lm->ClearToShare());
}

std::string StageMaker::LackText() const {
  if (!MultiText::lm) return "";
  const std::vector<DraftLack> lacks = draft_.Lacks();
  if (lacks.empty()) return MultiText::lm->ReadyToCheck();
  switch (lacks[0]) {
    case DraftLack::kTooFewDigits: return MultiText::lm->TooFewDigits();
    case DraftLack::kDigitMissing: return MultiText::lm->DigitMissing(draft_.MissingDigit());
    case DraftLack::kHalfAPair: return MultiText::lm->HalfAPair();
  }
  return "";
}

void StageMaker::Say(const std::string& status) { SetLabel(&ChildAt(kStatus), status); }

void StageMaker::Show() {
  if (!MultiText::lm) return;
  const MultiText& t = *MultiText::lm;
  SetLabel(&ChildAt(kTitle), t.MakeStage());
  SetLabel(&ChildAt(kRowsLabel), t.Rows());
  SetLabel(&ChildAt(kColumnsLabel), t.Columns());
  SetLabel(&ChildAt(kRowsValue), std::to_string(draft_.Rows()));
  SetLabel(&ChildAt(kColumnsValue), std::to_string(draft_.Columns()));
  for (const Child& sign : {kRowsLess, kColumnsLess}) SetLabel(&ChildAt(sign), "\u2212");
  for (const Child& sign : {kRowsMore, kColumnsMore}) SetLabel(&ChildAt(sign), "+");
  SetLabel(&ChildAt(kCheckLabel), t.Check());
  SetLabel(&ChildAt(kShareLabel), t.Share());
  const std::string names[] = {t.Floor(), t.Wall(), t.Digit(), t.Portal(), t.Trick()};
  for (size_t k = 0; k < std::size(kPalette); ++k) {
    GameObject& button = ChildAt(kPalette[k]);
    SetLabel(button.Child("Text"), names[k]);
    if (Image* image = ImageOf(&button)) image->color = kPieces[k] == piece_ ? Html("#ffd54f") : Color{};
  }
  ShowCells();
}

void StageMaker::ShowCells() {
  GameObject& grid = ChildAt(kGrid);
  const int rows = draft_.Rows(), cols = draft_.Columns();
  const size_t count = static_cast<size_t>(rows * cols);
  if (!cursor_) {  // every cell of the largest board, then the ring drawn over them
    for (int k = 0; k < StageDraft::kMaxSide * StageDraft::kMaxSide; ++k)
      cells_.push_back(&scene().Instantiate(cellTemplate, grid));
    cursor_ = &scene().Instantiate(cellTemplate, grid);
    if (Image* ring = ImageOf(cursor_)) ring->picture = "Board/focus";
  }
  const float side = kGridSide / static_cast<float>(std::max(rows, cols));
  auto place = [&](GameObject& cell, int r, int c) {
    cell.rect->sizeDelta = {side, side};
    cell.rect->anchoredPosition = {(static_cast<float>(c) - static_cast<float>(cols - 1) / 2) * side,
                                   (static_cast<float>(rows - 1) / 2 - static_cast<float>(r)) * side};
  };
  for (size_t k = 0; k < cells_.size(); ++k) {
    GameObject& cell = *cells_[k];
    SetShown(&cell, k < count);
    if (k >= count) continue;
    const int r = static_cast<int>(k) / cols, c = static_cast<int>(k) % cols;
    place(cell, r, c);
    const CellLook look = LookOf(draft_.At(r, c));
    if (Image* image = ImageOf(&cell)) {
      image->picture = look.picture;
      image->color = look.color;
    }
  }
  cursorRow_ = std::clamp(cursorRow_, 1, rows - 2);
  cursorCol_ = std::clamp(cursorCol_, 1, cols - 2);
  place(*cursor_, cursorRow_, cursorCol_);
  const Canvas* canvas = gameObject().Get<Canvas>();
  SetShown(cursor_, scene().keyboardUsedLast() && canvas && canvas->gameKeys);
}

void StageMaker::Update(float) {
  const Canvas* canvas = gameObject().Get<Canvas>();
  if (!IsShown(&ChildAt(kPanel)) || !canvas || !canvas->gameKeys || scene().keysDown().empty()) return;
  for (const KeyPress& press : scene().keysDown()) {
    switch (press.key) {
      case Key::Up: --cursorRow_; break;
      case Key::Down: ++cursorRow_; break;
      case Key::Left: --cursorCol_; break;
      case Key::Right: ++cursorCol_; break;
      case Key::Return:
      case Key::Space: Paint(cursorRow_, cursorCol_); continue;
      case Key::Tab: KeysOnGrid(false); continue;
      default:
        if (const int digit = DigitOf(press.key); digit >= 1 && digit <= static_cast<int>(std::size(kPieces))) Pick(digit - 1);
        continue;
    }
  }
  ShowCells();
}

}  // namespace tolvar
