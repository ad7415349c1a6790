#pragma once
// The game's rules as the backend needs them to believe a time: a play's drags replayed on
// its board. The programs hand them in (the backend knows no board); see docs/backend.md.
#include <optional>
#include <string_view>

#include "records/entity.h"

namespace tolvar {

// A play replayed: how many drags it took and the least time their slides take at the
// game's slide speed (each cell of a slide shown for its time).
struct ReplayedPlay {
  int drags = 0;
  float slideSeconds = 0;
};

// A drag is a touch, a move past the drag threshold and a lift: no hand makes one faster,
// however quickly the slides run.
inline constexpr float DRAG_FLOOR_SECONDS = 0.1f;

// The least time a replayed play takes: its slides, and each drag made by hand.
inline float LeastSeconds(const ReplayedPlay& play) {
  return play.slideSeconds + DRAG_FLOOR_SECONDS * static_cast<float>(play.drags);
}

// The board a play starts from: a stage by its number, or a day's stage.
struct PlayedBoard {
  int stage = 0;                         // from 1; 0 for a day's stage
  const Entity::Daily* daily = nullptr;  // the day's stage
};

class PlayRules {
 public:
  virtual ~PlayRules() = default;
  // `drags` (a solution's text, as the stages keep theirs) played from the board's start;
  // nothing unless every drag moves a block and the word reads after the last and not before.
  virtual std::optional<ReplayedPlay> Replay(const PlayedBoard& board, std::string_view drags) const = 0;
  // The board's proven fewest drags, replayed; nothing where they are not proven.
  virtual std::optional<ReplayedPlay> Fewest(const PlayedBoard& board) const = 0;
};

}  // namespace tolvar
