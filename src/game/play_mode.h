#pragma once
// A play that is no stage of a group (the daily stage; a stage made elsewhere): it comes
// with its own board and times, starts from the ranking screen, costs no life, pays no
// coins, has no theme clear and no next stage, and its clear's drags go against its own
// best. The hub plays it as any stage and asks it only what differs.
#include <functional>
#include <string>

#include "records/entity.h"

namespace tolvar {

class PlayMode {
 public:
  virtual ~PlayMode() = default;
  // The ranking screen's title for it.
  virtual std::string Title() const = 0;
  // Its clear's name in a shared result ("Puzzle of the day 2026-01-05"), and the streak
  // that goes with it (0: none).
  virtual std::string ResultName() const { return Title(); }
  virtual int Streak() const { return 0; }
  // Its board of times, the player's own row among them.
  virtual const Entity::Stage& Board() const = 0;
  // A start from the ranking screen (not a restart).
  virtual void Started() {}
  // The live board, at the start and at each restart.
  virtual void CreateBoard() = 0;
  // A clear's time is filed as the mode files it; `filed` runs once it is (the clear
  // popup's exits wait for it).
  virtual void SaveResult(float time, bool newBest, std::function<void()> filed) = 0;
  virtual bool IsSaving() const = 0;  // from a clear until its time is filed
  virtual void GiveUpSaving() = 0;    // the player gave the result up
};

}  // namespace tolvar
