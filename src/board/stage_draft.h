#pragma once
// A stage being made: a grid whose ring is walls and whose inside a player paints with the
// pieces a stage holds. Every placement keeps the level format's counts (the digits in order,
// one teleport pair, at most seven trick blocks), so the draft is always one step from a
// stage; what it still lacks is named, as it happens, by `Lacks`.
#include <optional>
#include <string>
#include <vector>

#include "board/stage_code.h"

namespace tolvar {

// What a player can put on an inside cell.
enum class DraftPiece { kFloor, kWall, kDigit, kTeleport, kTrick };

// Why a placement did not happen.
enum class DraftRefusal { kOnTheRing, kOutside, kNoDigitLeft, kPairComplete, kTricksFull };

// What the draft lacks to be a stage; empty when it is one.
enum class DraftLack { kTooFewDigits, kDigitMissing, kHalfAPair };

class StageDraft {
 public:
  static constexpr int kMinSide = 5;
  static constexpr int kMaxSide = 11;
  static constexpr int kMinDigits = 3;
  static constexpr int kMaxDigits = 9;
  static constexpr int kMaxTricks = 7;

  // An empty floor ringed by walls, `rows` x `cols` clamped to the sides allowed.
  StageDraft(int rows, int cols);
  // A stage of the level format, to change it.
  explicit StageDraft(const SharedStage& stage);

  int Rows() const { return static_cast<int>(cells_.size()); }
  int Columns() const { return static_cast<int>(cells_[0].size()); }
  char At(int row, int col) const { return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)]; }

  // Puts `piece` on the cell, replacing what stood there: a digit is the lowest one missing,
  // a teleport end the entry first and then the exit.
  std::optional<DraftRefusal> Place(int row, int col, DraftPiece piece);
  // A new size; what stood on the cells kept inside stays, the rest is gone.
  void Resize(int rows, int cols);

  // The word the digits spell: 1 up to the highest digit placed.
  std::string Word() const;
  std::vector<DraftLack> Lacks() const;
  // The digit that `Lacks` names as missing (the lowest), 0 when none is.
  int MissingDigit() const;
  // The stage, when nothing lacks.
  std::optional<SharedStage> Stage() const;

 private:
  int Count(char piece) const;
  bool OnRing(int row, int col) const;

  std::vector<std::string> cells_;
};

}  // namespace tolvar
