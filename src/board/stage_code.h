#pragma once
// A stage as a short text a player can pass on: the word's length, the grid and its pieces,
// and a check that catches typing errors, in base-32 letters that survive being read aloud or
// retyped (no I, L, O or U; case, spaces and dashes do not matter). A code read back gives a
// board of the level format or one reason why not; nothing in a hostile code reaches further
// than its own few dozen letters.
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// Why a text is not a stage's code; kNone when it is.
enum class StageCodeFault {
  kNone,
  kEmpty,
  kTooLong,
  kUnknownLetter,
  kCheckFails,   // a letter mistyped, lost or swapped
  kBadContent,   // the check holds but the content is no board (another version, a forged code)
  kBreaksFormat  // a board, but not one the level format allows
};

// One line of English for the fault (the level tool's; the game words it in its own texts).
const char* Describe(StageCodeFault fault);

struct SharedStage {
  std::string word;
  std::vector<std::string> board;
  bool operator==(const SharedStage&) const = default;
};

// The code of a board that follows the level format (FormatViolations empty), in groups of
// five letters joined by dashes.
std::string StageCode(const SharedStage& stage);

// The letters of any content with its check and padding: how StageCode ends, and how a test
// forges a code whose check holds over content no board has.
std::string CodeOfBits(std::vector<bool> content);

struct StageCodeReading {
  StageCodeFault fault = StageCodeFault::kNone;
  SharedStage stage;  // meaningful only without a fault
};
StageCodeReading ReadStageCode(std::string_view code);

}  // namespace tolvar
