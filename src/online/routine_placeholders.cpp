// Stand-ins for the bodies of the long-running routines that start-up creates, until the
// start signal and grade check (play/) and the life timer (economy/) define theirs: each
// ends at once. Remove a stand-in when its real body lands.
#include "game/game_manager.h"

namespace tolvar {

Task GameManager::CheckGrade() { co_return; }
Task GameManager::StartFlagTask() { co_return; }

}  // namespace tolvar
