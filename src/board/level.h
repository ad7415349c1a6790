#pragma once
// The live board: builds the grid of cells, the blocks and the teleport markers from a
// catalogue entry, slides in and out, and runs the solved test. The rules themselves live in
// board/rules.h; the board reaches them through TileGrid, a view of its cells.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/level_settings.h"
#include "board/rules.h"
#include "board/solution_text.h"
#include "platform/behaviour.h"
#include "platform/color.h"

namespace tolvar {

class Block;
class GameManager;
class Tile;

class Level : public BehaviourOf<Level> {
 public:
  static constexpr std::string_view kClassName = "Level";
  // Blocks (and guide blocks) are drawn a little smaller than their cell.
  static constexpr float kBlockScale = 100.f / 130.f;
  // The picture word of blocks drawn by colour, by stage group: "yellow", "red", ...
  static const char* ColourWord(int stageId);

  GameManager* gm = nullptr;
  std::vector<std::vector<Tile*>> tileMap;  // [row][column], row 0 at the bottom
  std::vector<Block*> letters;              // letter blocks in creation order
  int levelNum = 0;
  int stageId = 0;
  float size = 0;
  int longCount = 0;
  int rowCount = 0;
  int columnCount = 0;
  float offsetY = 0;
  float offsetX = 0;
  std::string word;
  Color color1, color2;
  bool isWon = false;  // the win has been declared
  // The stage this board plays, and what is known of it: the fewest drags that clear it
  // (0: unknown) and a solution in that many (StageOptima's text of moves).
  LevelSettings settings;
  int optimalDrags = 0;
  std::string solution;
  int dragCount = 0;  // the player's drags on this board: slides that moved a block
  std::vector<SolutionDrag> playedDrags;  // those drags in order, each from where its block stood
  bool powerUpsUsed = false;  // a power-up acted in this attempt: its drags are no one's best

  // Where a win goes: the stage clear (GameManager::WinLevel) unless this is set, as the
  // board's own tests do to count wins without the clear's panels and saving.
  static inline std::function<void(Level&)> winHandler;

  void Fields(FieldTable& t) override;
  void Start() override;
  void OnDestroy() override;

  void CreateBoard();
  void SetSize();
  void GenerateTiles();
  void SetBoardTiles(int i, int j);
  void SetAllBoardTiles();
  void CalculateAnglesSides(int x1, int x2, int x3, int x4, Tile& tile, int checkTone);
  void GenerateGuideBlock(int i, int j, Vec3 pos);
  GameObject& GenerateGuideBlockTask(Vec3 pos, const std::string& num);
  void ShuffleLetters();

  static bool IsLetter(const std::string& s);
  static bool IsTeleportAvailableBlock(const std::string& s);
  bool IsSolved() const;
  bool Solve(int x, int y, int direction, int letterIndex) const;
  // Runs the solved test and declares the stage won the first time it passes.
  void CheckSolved();

  void DestroyBoard();
  Task BoardSlideAnim();
  Task DestroyBoardAnim();
  void DebugBoard();
  // No block of the board slides, arrives or glides.
  bool IsAtRest() const;
  // The blocks a player may drag (the letters that answer drags and the trick blocks), top
  // row first, each row from the left.
  std::vector<Block*> MovableBlocks() const;
  Block* BlockAt(Cell c) const;  // the block standing on the cell, if any
  // The selection mark over one of the board's blocks or cells, at the cell's size; none
  // hides it.
  void SetFocus(GameObject* on);
  GameObject* FocusedObject() const;  // what the mark stands on; none while it is hidden

  const LevelSettings& entry() const { return settings; }
  Tile& TileAt(Cell c) const { return *tileMap[c.row][c.col]; }
  // Where cell (r, c) stands, in the board's own coordinates.
  Vec3 CellPosition(int r, int c) const;

 private:
  GameObject& CreateBlockObject(int r, int c, const std::string& picture);
  GameObject* focusRing_ = nullptr;
  void CreateLetterBlock(int r, int c, char character);
};

// The board's cells as the rules see them: Current and Default are the first characters
// of each Tile's currentValue and defaultValue.
class TileGrid {
 public:
  explicit TileGrid(const Level& level) : level_(&level) {}
  int Rows() const { return level_->rowCount; }
  int Columns() const { return level_->columnCount; }
  char Current(int r, int c) const;
  char Default(int r, int c) const;
  void SetCurrent(int r, int c, char ch) const;

 private:
  const Level* level_;
};

}  // namespace tolvar
