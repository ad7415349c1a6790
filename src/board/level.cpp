#include "board/level.h"

#include <algorithm>
#include <array>

#include "board/all_levels.h"
#include "board/block.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "platform/scene.h"

namespace tolvar {

static_assert(GridAccess<TileGrid>);

char TileGrid::Current(int r, int c) const { return level_->tileMap[r][c]->currentValue[0]; }
char TileGrid::Default(int r, int c) const { return level_->tileMap[r][c]->defaultValue[0]; }
// Writes to the live cell although the view is const: only the pointer to the Level is const, and
// tileMap holds pointers to mutable Tiles.
void TileGrid::SetCurrent(int r, int c, char ch) const { level_->tileMap[r][c]->currentValue = std::string(1, ch); }

namespace {

constexpr float kMarkerScale = 0.65f;
const Vec3 kSlideInFrom{0, 10, 0};
const Vec3 kSlideOutTo{0, -10, 0};

// The element of a shape picture set for the walls around a floor cell, indexed by
// below | above << 1 | left << 2 | right << 3. Opposite pairs and single walls draw as open.
constexpr std::array<int, 16> kShapeElement = {
    0,  // none
    0,  // below
    0,  // above
    0,  // below, above
    0,  // left
    3,  // below, left
    1,  // above, left
    5,  // all but right
    0,  // right
    2,  // below, right
    4,  // above, right
    6,  // all but left
    0,  // left, right
    8,  // all but above
    7,  // all but below
    9,  // all four
};

}  // namespace

// The five words repeat, so group 7 gives 7 % 5 = 2, "green". stageId must not be negative, or the
// index falls outside the array.
const char* Level::ColourWord(int stageId) {
  static constexpr std::array<const char*, 5> kWords = {"yellow", "red", "green", "blue", "orange"};
  return kWords[static_cast<size_t>(stageId % 5)];
}

void Level::Fields(FieldTable& t) {
  t("levelNum", levelNum);
  t("stageId", stageId);
  t("size", size);
  t("longCount", longCount);
  t("rowCount", rowCount);
  t("columnCount", columnCount);
  t("offsetY", offsetY);
  t("offsetX", offsetX);
  t("word", word);
  t("color1", color1);
  t("color2", color2);
  t("isWon", isWon);
  t("optimalDrags", optimalDrags);
  t("dragCount", dragCount);
}

// The manager comes first because building the board takes its templates from it. The hint strip
// waits for CreateBoard, which fills in word and the board's size.
void Level::Start() {
  gm = GameManager::_instance;
  letters.clear();
  CreateBoard();
  StartRoutine(BoardSlideAnim());
  gm->SetHintBlock(word);
  gm->SetMessageText(entry().message);
}

void Level::OnDestroy() {
  // A replaced board is destroyed only after its slide-out, when the pointer may already name its
  // successor; the comparison keeps that pointer intact.
  if (AllLevels::_instance && AllLevels::_instance->currentLevel == this) AllLevels::_instance->currentLevel = nullptr;
}

void Level::CreateBoard() {
  const LevelSettings& ls = entry();
  word = ls.word;
  rowCount = static_cast<int>(ls.board.size());
  // The first row sets the width for the whole board, so the rows have to be of equal length.
  columnCount = rowCount > 0 ? static_cast<int>(ls.board[0].size()) : 0;
  longCount = std::max(rowCount, columnCount);
  tileMap.assign(static_cast<size_t>(rowCount), std::vector<Tile*>(static_cast<size_t>(columnCount), nullptr));
  SetSize();
  GenerateTiles();
}

void Level::SetSize() {
  // Boards up to 4 cells long keep 1.55, and each further cell takes off 0.17: 7 cells give 1.04.
  // At 10 cells the formula yields 0.53, so the floor of 0.55 takes over.
  size = longCount <= 4 ? 1.55f : std::max(1.55f - 0.17f * static_cast<float>(longCount - 4), 0.55f);
  const int r = rowCount, c = columnCount;
  offsetX = offsetY = 0;
  if (c > r) {
    // With an even column count, CellPosition puts one more column left of zero than right. Half a
    // cell evens this out: 6 columns run from -3 to 2 cells, and from -2.5 to 2.5 after the shift.
    if (c % 2 == 0) offsetX = size * 0.5f;
  } else if (r > c) {
    if (c % 2 == 0) offsetX = size * 0.5f;
    else if (r % 2 == 0) offsetY = size * 1.65f;
  } else if (c % 2 == 0) {
    offsetY = size * 0.27f * static_cast<float>(c);
    offsetX = size * 0.5f;
  }
  size *= entry().scale;
}

// Integer division makes column columnCount / 2 the zero point before the offset: with 7 columns
// of size 1.04, column 0 lies at -3.12 and column 3 at 0. Rows grow upwards.
Vec3 Level::CellPosition(int r, int c) const {
  return {offsetX + size * static_cast<float>(c) - size * static_cast<float>(columnCount / 2),
          offsetY + size * static_cast<float>(r) - size * static_cast<float>(rowCount / 2), 0};
}

// Works in two passes because a cell's picture depends on its neighbours and a block takes its
// position from its cell: all Tiles must exist before the second pass starts.
void Level::GenerateTiles() {
  const LevelSettings& ls = entry();
  Scene& s = scene();
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < columnCount; ++c) {
      GameObject& cell = s.Instantiate(gm->tileTemplate, gameObject());
      cell.SetName("Tile " + std::to_string(r) + " " + std::to_string(c));
      cell.localScale = {size, size, size};
      cell.localPosition = CellPosition(r, c);
      Tile& tile = *cell.Get<Tile>();
      tileMap[static_cast<size_t>(r)][static_cast<size_t>(c)] = &tile;
      // The entry lists its top row first, while tileMap starts at the bottom: on a board of 7
      // rows, r = 0 reads board[6].
      const char k = ls.board[static_cast<size_t>(rowCount - 1 - r)][static_cast<size_t>(c)];
      tile.currentValue = tile.defaultValue = std::string(1, k);
      // The default is what remains when a block leaves the cell, so digits and trick blocks have
      // floor under them. Walls and teleport ends keep their own symbol.
      if (k != 'x' && k != '[' && k != ']') tile.defaultValue = ".";
      // x holds the row and y the column, here and in Block.
      tile.x = r;
      tile.y = c;
      if (tile.sr) tile.sr->color = Color{1, 1, 1, 1};
      // Walls are never drawn; the border ring, which SetBoardTiles never visits, neither.
      if (k == 'x') cell.SetActive(false);
      GenerateGuideBlock(r, c, cell.localPosition);
    }
  if (rowCount < 3) return;
  // Staying inside the border guarantees four neighbours for the wall test in SetBoardTiles.
  for (int r = 1; r < rowCount - 1; ++r)
    for (int c = 1; c < columnCount - 1; ++c) {
      SetBoardTiles(r, c);
      Tile& tile = TileAt({r, c});
      const char k = tile.currentValue[0];
      if (IsLetter(tile.currentValue)) {
        CreateLetterBlock(r, c, k);
      } else if (k == '-') {
        CreateBlockObject(r, c, GameManager::letterFolderPath + "trick");
      } else if (k == '[' || k == ']') {
        // The cell now reads as empty floor, while defaultValue keeps the bracket and so still
        // tells that a teleport end is here.
        tile.currentValue = ".";
        GameObject& marker = s.Instantiate(gm->teleportTemplate, gameObject());
        marker.localPosition = tile.gameObject().localPosition;
        marker.localScale = Vec3{1, 1, 1} * (size * kMarkerScale);
        tile.SetColliderEnabled(false);
      }
    }
}

// Shared by letter and trick blocks. The block starts on cell (r, c), whose Tile must already be
// in tileMap, and the template must carry a Block.
GameObject& Level::CreateBlockObject(int r, int c, const std::string& picture) {
  GameObject& object = scene().Instantiate(gm->blockTemplate, gameObject());
  Block& block = *object.Get<Block>();
  block.x = r;
  block.y = c;
  object.localPosition = TileAt({r, c}).gameObject().localPosition;
  object.localScale = Vec3{1, 1, 1} * (size * kBlockScale);
  TileAt({r, c}).SetColliderEnabled(false);
  if (auto* pr = object.Get<PictureRenderer>()) pr->picture = picture;
  return object;
}

void Level::CreateLetterBlock(int r, int c, char character) {
  const std::string ch(1, character);
  GameObject& object = CreateBlockObject(
      r, c, GameManager::letterFolderPath + (gm->useSprites ? ch + "_128x128" : std::string(ColourWord(stageId))));
  Block& block = *object.Get<Block>();
  if (!gm->useSprites)
    for (GameObject* text : {block.letterText, block.shadowText})
      if (auto* mesh = text ? text->Get<TextMesh>() : nullptr) mesh->text = ch;
  letters.push_back(&block);
  // The introductory stages: a hand shows the first drag of level 1, and level 11 keeps its
  // "2" in place. The board's stage group is the one level selection showed when it was made.
  if (stageId != 0) return;
  // The hand guides the play: not on the copy the solution is shown on.
  const bool live = AllLevels::_instance && AllLevels::_instance->currentLevel == this;
  if (levelNum == 1 && character == '1' && block.hand && live) {
    block.hand->SetActive(true);
    gm->SetClipAndPlay(block.hand, "MoveRight");
  }
  // Switched off rather than removed, so that `letters` keeps a valid block: it answers no
  // drag or tap, and the shuffle leaves it where it stands.
  if (levelNum == 11 && character == '2') block.enabled = false;
}

// Can be called again after a cell has changed: it switches the cell on first, then hides it if it
// is a wall. The test reads defaultValue, so a block standing on the floor does not count as a
// wall.
void Level::SetBoardTiles(int i, int j) {
  Tile& tile = TileAt({i, j});
  tile.gameObject().SetActive(true);
  if (tile.defaultValue == "x") {
    tile.gameObject().SetActive(false);
    return;
  }
  auto wall = [this](int r, int c) { return TileAt({r, c}).defaultValue == "x" ? 1 : 0; };
  // Row i - 1 is the one below. The parity of i + j alternates the two tones like a chessboard.
  CalculateAnglesSides(wall(i - 1, j), wall(i + 1, j), wall(i, j - 1), wall(i, j + 1), tile, (i + j) % 2);
}

// Redraws the whole board, since a new wall also changes the shapes of the cells around it. Border
// cells must be walls: SetBoardTiles then returns before it looks at neighbours beyond the grid.
void Level::SetAllBoardTiles() {
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < columnCount; ++c) SetBoardTiles(r, c);
}

void Level::CalculateAnglesSides(int x1, int x2, int x3, int x4, Tile& tile, int checkTone) {
  const std::array<const std::vector<std::string>*, 5> bright = {
      &gm->tileShapeListTheme1Bright, &gm->tileShapeListTheme2Bright, &gm->tileShapeListTheme3Bright,
      &gm->tileShapeListTheme4Bright, &gm->tileShapeListTheme5Bright};
  const std::array<const std::vector<std::string>*, 5> dark = {
      &gm->tileShapeListTheme1Dark, &gm->tileShapeListTheme2Dark, &gm->tileShapeListTheme3Dark,
      &gm->tileShapeListTheme4Dark, &gm->tileShapeListTheme5Dark};
  const size_t theme = static_cast<size_t>(stageId % 5);
  const std::vector<std::string>& set = checkTone == 1 ? *bright[theme] : *dark[theme];
  // Each argument is 1 for a wall and 0 otherwise. Walls below and to the left give 1 | 4 = 5,
  // which selects element 3.
  const size_t element = static_cast<size_t>(kShapeElement[static_cast<size_t>(x1 | x2 << 1 | x3 << 2 | x4 << 3)]);
  if (tile.sr && element < set.size()) tile.sr->picture = set[element];
}

bool Level::IsLetter(const std::string& s) { return tolvar::IsLetter(s); }

bool Level::IsTeleportAvailableBlock(const std::string& s) { return tolvar::IsTeleportAvailableBlock(s); }

bool Level::IsSolved() const { return tolvar::IsSolved(TileGrid(*this), word); }

bool Level::Solve(int x, int y, int direction, int letterIndex) const {
  return tolvar::Solve(TileGrid(*this), word, x, y, direction, letterIndex);
}

void Level::CheckSolved() {
  // A board sliding out after a restart may still finish a slide: only the live board wins.
  const bool live = AllLevels::_instance && AllLevels::_instance->currentLevel == this;
  if (isWon || !live || !IsSolved()) return;
  // Set before the win is passed on, so a CheckSolved reached from the handler returns at once.
  isWon = true;
  if (winHandler) winHandler(*this);
  else gm->WinLevel();
}

void Level::DestroyBoard() { StartRoutine(DestroyBoardAnim()); }

Task Level::BoardSlideAnim() {
  for (float t = 0; t < 1;) {
    t += scene().time.deltaTime;
    gameObject().localPosition = Lerp(kSlideInFrom, Vec3{}, t);
    co_await NextFrame{};
  }
  // The last step can carry t past 1, so the resting place is set exactly.
  gameObject().localPosition = Vec3{};
  // A pause opened during the slide-in holds; closing it makes the stage ready.
  gm->ResumePlay();
}

Task Level::DestroyBoardAnim() {
  for (float t = 0; t < 1;) {
    t += scene().time.deltaTime;
    gameObject().localPosition = Lerp(Vec3{}, kSlideOutTo, t);
    co_await NextFrame{};
  }
  scene().Destroy(gameObject());
}

// Looks through the child objects rather than letters, because trick blocks are not in that list.
bool Level::IsAtRest() const {
  for (auto& child : gameObject().children())
    if (const Block* b = child->Get<Block>(); b && b->isAnimating()) return false;
  return true;
}

std::vector<Block*> Level::MovableBlocks() const {
  std::vector<Block*> blocks;
  for (auto& child : gameObject().children())
    if (Block* b = child->Get<Block>(); b && b->enabled && !child->destroyed()) blocks.push_back(b);
  std::sort(blocks.begin(), blocks.end(), [](const Block* a, const Block* b) {
    // x is the row counted from the bottom, so the larger x comes first.
    return a->x != b->x ? a->x > b->x : a->y < b->y;
  });
  return blocks;
}

// Goes by the blocks' own coordinates, not the Tile values. Unlike MovableBlocks it also finds a
// disabled block.
Block* Level::BlockAt(Cell c) const {
  for (auto& child : gameObject().children())
    if (Block* b = child->Get<Block>(); b && b->x == c.row && b->y == c.col && !child->destroyed()) return b;
  return nullptr;
}

void Level::SetFocus(GameObject* on) {
  if (!on) {
    if (focusRing_) focusRing_->SetActive(false);
    return;
  }
  // One ring is created on first use and then moved from object to object.
  if (!focusRing_) focusRing_ = &scene().Instantiate(gm->focusTemplate, *on);
  if (focusRing_->parent() != on) focusRing_->SetParent(*on);
  focusRing_->localPosition = {};
  // The parent's scale multiplies the ring's, so it is divided out: on a block scaled to 0.8 with
  // size 1.04 the ring gets 1.3, which shows as 1.04. The lower bound avoids dividing by zero.
  focusRing_->localScale = Vec3{1, 1, 1} * (size / std::max(on->localScale.x, 1e-6f));
  focusRing_->SetActive(true);
}

GameObject* Level::FocusedObject() const {
  return focusRing_ && focusRing_->activeSelf() ? focusRing_->parent() : nullptr;
}

// Row 0 is written first, so the log shows the board upside down compared with the screen.
void Level::DebugBoard() {
  DebugLog& log = *scene().services().log;
  for (int r = 0; r < rowCount; ++r) {
    std::string line;
    for (int c = 0; c < columnCount; ++c) line += TileAt({r, c}).currentValue;
    log.Write(LogLevel::Info, line);
  }
}

}  // namespace tolvar
