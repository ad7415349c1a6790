#pragma once
// Playtest scripts as data: every line checked and converted before anything is played, so a
// mistake late in a script stops it before the game boots.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace tolvar {

// One argument as written: quoted arguments are always texts, bare ones may be numbers.
struct ScriptArg {
  std::string text;
  bool quoted = false;
  bool operator==(const ScriptArg&) const = default;
};

// Splits one line into arguments; a "#" outside quotes ends it. False with a reason.
bool SplitScriptLine(std::string_view line, std::vector<ScriptArg>& args, std::string& error);

// A value to compare with: its text, and its number when it reads as one ("12.5±0.1").
struct ExpectedValue {
  std::string text;
  bool quoted = false;
  std::optional<double> number;
  double tolerance = 0;
  bool Matches(double actual) const;
};

enum class TargetKind { ControllerField, Block, Trick, Cell, PowerUp, LevelButton, Path };

struct Target {
  TargetKind kind = TargetKind::Path;
  std::string written;    // as in the script, for messages
  std::string className;  // ControllerField ("GameManager" for a bare field)
  std::string field;      // ControllerField
  std::string path;       // ControllerField, Block: the child path below it; Path: from the root
  std::string character;  // Block
  int row = 0, col = 0;   // Trick, Cell
  int index = 0;          // LevelButton
  std::string powerUp;    // PowerUp: HAMMER, CLOCK, SWITCH or MIX
};

enum class Verb {
  // Setup
  Lang, DeviceId, ClockStart, Seed, Setting, User, Thresholds, Record, Interactive, ServerVersion,
  // Running
  Frames, Wait, Until, Repeat, End, ClockForward, Tap, DoubleTap, Drag, Back, Enter, Key, Type, Call, CallOn,
  CloudFail, CloudHold, CloudRelease, Ad, Solve, Screenshot, Background, Foreground,
  // Checks
  ExpectMenu, ExpectRunning, ExpectAtRest, ExpectShown, ExpectHidden, ExpectText, ExpectClickable, ExpectUnclickable, ExpectField,
  ExpectUser, ExpectSetting, ExpectCell, ExpectSound, ExpectNoSound, ExpectMuted, ExpectMusic,
  ExpectMessage, ExpectEvent, ExpectNotification, ExpectQuit, ExpectFocus, ExpectShared,
};

// What runs frames or reaches the game as a player's input: refused while the game is in
// the background, where a device runs neither.
bool NeedsForeground(Verb verb);

bool IsSetup(Verb verb);
bool IsCheck(Verb verb);

enum class AdMode { Loaded, Never, Closed, Earned };

struct ScriptCommand {
  int line = 0;
  std::string source;  // the line as written, without surrounding blanks
  Verb verb = Verb::Frames;

  std::optional<Target> target;
  // Setup and checks: a language, identifier, key, field name, cue, track, event, player
  // ("sound" or "music") or nickname; Call: "Class.Operation"; CallOn: the operation;
  // Screenshot: the file.
  std::string name;
  std::string className, field;  // ExpectField
  ScriptArg value;               // Setting, User, Type; ExpectNotification: the title, or bare none
  std::optional<ExpectedValue> expected;  // ExpectNotification: the seconds until it fires
  std::vector<std::string> args;  // Call, CallOn
  long long integer = 0;          // ClockStart, Seed, Frames, CloudFail, levels
  double seconds = 0;             // Wait, ClockForward, Record; Until: its limit
  std::optional<Vec2> at;         // Tap: where on the target, in shares of its size from the top left
  double units = 1;               // Drag
  Vec2 direction{};               // Drag: world units, y up
  KeyPress key{Key::Return};      // Key
  std::vector<double> numbers;    // Thresholds
  int row = 0, col = 0;           // ExpectCell
  AdMode ad = AdMode::Earned;
  std::vector<ScriptCommand> until;  // Until: the one check it waits for
  std::vector<ScriptCommand> body;   // Repeat: the commands it plays `integer` times over
};

struct ScriptProblem {
  int line = 0;
  std::string source;
  std::string reason;
};

struct PlaytestScript {
  std::vector<ScriptCommand> setup;    // applied before the game starts
  std::vector<ScriptCommand> running;  // played in order once it runs
};

// The whole script, or the first malformed line.
std::optional<PlaytestScript> ParsePlaytestScript(std::string_view text, ScriptProblem& problem);

// A target as written after a command; nothing with a reason for an unknown form.
std::optional<Target> ParseTarget(const std::string& text, std::string& error);

// "12.5", "12.5±0.1" or "12.5+-0.1" (bare), or any text; nothing for a bad tolerance.
std::optional<ExpectedValue> ParseExpectedValue(const ScriptArg& arg, std::string& error);

}  // namespace tolvar
