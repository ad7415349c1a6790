#include "game/keyed_board.h"

#include <algorithm>

#include "platform/game_object.h"

namespace tolvar {

namespace {
// Never freed: a board an object of static lifetime holds may go after the program's statics.
std::vector<KeyedBoard*>& Boards() {
  static auto* boards = new std::vector<KeyedBoard*>;
  return *boards;
}
}  // namespace

KeyedBoard::KeyedBoard() { Boards().push_back(this); }

KeyedBoard::~KeyedBoard() { std::erase(Boards(), this); }

KeyedBoard* KeyedBoard::Live() {
  for (KeyedBoard* board : Boards())
    if (board->TakesKeys()) return board;
  return nullptr;
}

GameObject* KeyedBoard::InterfaceMark() {
  for (KeyedBoard* board : Boards())
    if (GameObject* mark = board->Marked(); mark && mark->rect) return mark;
  return nullptr;
}

void KeyedBoard::MarkOnly(KeyedBoard* board, GameObject* on) {
  for (KeyedBoard* each : Boards()) each->Mark(each == board ? on : nullptr);
}

}  // namespace tolvar
