#include "harness/playtest_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/operations.h"
#include "records/entity_json.h"

namespace tolvar {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::optional<long long> Integer(const std::string& text) { return detail::ParseInteger(text); }

std::optional<double> Decimal(const std::string& text) {
  auto v = detail::ParseDecimal(text);
  return v && std::isfinite(*v) ? v : std::nullopt;
}

// The command words and the verbs they name; `clock` is told apart by its argument.
const std::map<std::string, Verb, std::less<>>& VerbsByWord() {
  static const std::map<std::string, Verb, std::less<>> verbs = {
      {"lang", Verb::Lang},
      {"device-id", Verb::DeviceId},
      {"seed", Verb::Seed},
      {"setting", Verb::Setting},
      {"user", Verb::User},
      {"thresholds", Verb::Thresholds},
      {"record", Verb::Record},
      {"interactive", Verb::Interactive},
      {"server-version", Verb::ServerVersion},
      {"frames", Verb::Frames},
      {"wait", Verb::Wait},
      {"until", Verb::Until},
      {"repeat", Verb::Repeat},
      {"end", Verb::End},
      {"tap", Verb::Tap},
      {"double-tap", Verb::DoubleTap},
      {"drag", Verb::Drag},
      {"back", Verb::Back},
      {"enter", Verb::Enter},
      {"key", Verb::Key},
      {"type", Verb::Type},
      {"call", Verb::Call},
      {"call-on", Verb::CallOn},
      {"cloud", Verb::CloudFail},
      {"ad", Verb::Ad},
      {"solve", Verb::Solve},
      {"screenshot", Verb::Screenshot},
      {"background", Verb::Background},
      {"foreground", Verb::Foreground},
      {"expect-menu", Verb::ExpectMenu},
      {"expect-running", Verb::ExpectRunning},
      {"expect-at-rest", Verb::ExpectAtRest},
      {"expect-shown", Verb::ExpectShown},
      {"expect-hidden", Verb::ExpectHidden},
      {"expect-text", Verb::ExpectText},
      {"expect-clickable", Verb::ExpectClickable},
      {"expect-unclickable", Verb::ExpectUnclickable},
      {"expect-field", Verb::ExpectField},
      {"expect-user", Verb::ExpectUser},
      {"expect-setting", Verb::ExpectSetting},
      {"expect-cell", Verb::ExpectCell},
      {"expect-sound", Verb::ExpectSound},
      {"expect-no-sound", Verb::ExpectNoSound},
      {"expect-muted", Verb::ExpectMuted},
      {"expect-music", Verb::ExpectMusic},
      {"expect-message", Verb::ExpectMessage},
      {"expect-event", Verb::ExpectEvent},
      {"expect-notification", Verb::ExpectNotification},
      {"expect-quit", Verb::ExpectQuit},
      {"expect-focus", Verb::ExpectFocus},
      {"expect-shared", Verb::ExpectShared},
  };
  return verbs;
}

// The JSON kinds of a record's fields, by name: what `user` and `expect-user` may name.
template <class Record>
const nlohmann::json& RecordShape() {
  static const nlohmann::json shape = ToJsonValue(Record{});
  return shape;
}

struct Parser {
  ScriptCommand& c;
  const std::vector<ScriptArg>& args;  // after the command word
  std::string error;

  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }
  bool Count(size_t least, size_t most, const char* usage) {
    if (args.size() >= least && args.size() <= most) return true;
    return Fail(std::string("expects ") + usage);
  }
  bool IntegerAt(size_t i, long long least, long long most, const char* what, long long& out) {
    const auto v = args[i].quoted ? std::nullopt : Integer(args[i].text);
    if (!v || *v < least || *v > most)
      return Fail(std::string(what) + " must be a whole number from " + std::to_string(least) +
                  (most == INT64_MAX ? " up" : " to " + std::to_string(most)) + ", not '" + args[i].text + "'");
    out = *v;
    return true;
  }
  bool SecondsAt(size_t i, bool positive, const char* what, double& out) {
    const auto v = args[i].quoted ? std::nullopt : Decimal(args[i].text);
    if (!v || *v < 0 || (positive && *v == 0))
      return Fail(std::string(what) + " must be a " + (positive ? "positive" : "non-negative") +
                  " number of seconds, not '" + args[i].text + "'");
    out = *v;
    return true;
  }
  bool ShareAt(size_t i, const char* what, float& out) {
    const auto v = args[i].quoted ? std::nullopt : Decimal(args[i].text);
    if (!v || *v < 0 || *v > 1) return Fail(std::string(what) + " must be a share of the target's size from 0 to 1, not '" + args[i].text + "'");
    out = static_cast<float>(*v);
    return true;
  }
  bool TargetAt(size_t i) {
    std::string why;
    c.target = ParseTarget(args[i].text, why);
    return c.target ? true : Fail(why);
  }
  bool ExpectedAt(size_t i) {
    std::string why;
    c.expected = ParseExpectedValue(args[i], why);
    return c.expected ? true : Fail(why);
  }
  // The keys uid and ctg are read, never preset: they say whose record it is.
  template <class Record>
  bool RecordFieldAt(size_t i, bool keysAllowed) {
    c.name = args[i].text;
    if (!keysAllowed && (c.name == "uid" || c.name == "ctg"))
      return Fail("'" + c.name + "' is a key of the player record; it cannot be preset");
    if (!RecordShape<Record>().contains(c.name)) return Fail("the player record has no field '" + c.name + "'");
    return true;
  }

  bool Setup() {
    switch (c.verb) {
      case Verb::Lang:
      case Verb::DeviceId:
      case Verb::ServerVersion:
        if (!Count(1, 1, "one text")) return false;
        c.name = args[0].text;
        return !c.name.empty() || Fail("the text must not be empty");
      case Verb::ClockStart:
        return IntegerAt(0, 1, INT64_MAX, "the clock", c.integer);
      case Verb::Seed:
        return Count(1, 1, "a seed") && IntegerAt(0, 0, UINT32_MAX, "the seed", c.integer);
      case Verb::Setting:
        if (!Count(2, 2, "KEY VALUE")) return false;
        c.name = args[0].text, c.value = args[1];
        return true;
      case Verb::User: {
        if (!Count(2, 2, "FIELD VALUE") || !RecordFieldAt<Entity::Info>(0, false)) return false;
        c.value = args[1];
        const bool number = RecordShape<Entity::Info>()[c.name].is_number();
        const auto v = Integer(c.value.text);
        if (number && (c.value.quoted || !v || *v < INT32_MIN || *v > INT32_MAX))
          return Fail("field '" + c.name + "' holds a whole number, not '" + c.value.text + "'");
        return true;
      }
      case Verb::Thresholds:
        if (!Count(2, 5, "LEVEL T1 [T2 T3 T4]") || !IntegerAt(0, 1, INT64_MAX, "the level", c.integer)) return false;
        for (size_t i = 1; i < args.size(); ++i) {
          double t = 0;
          if (!SecondsAt(i, true, "a threshold", t)) return false;
          c.numbers.push_back(t);
        }
        return true;
      case Verb::Record:
        if (!Count(3, 3, "LEVEL NICK SECONDS") || !IntegerAt(0, 1, INT64_MAX, "the level", c.integer)) return false;
        c.name = args[1].text;
        return SecondsAt(2, true, "the time", c.seconds);
      case Verb::Interactive:
        return Count(0, 0, "no arguments");
      default:
        return false;
    }
  }

  bool Running() {
    switch (c.verb) {
      case Verb::Frames:
        return Count(1, 1, "a number of frames") && IntegerAt(0, 0, INT32_MAX, "the frame count", c.integer);
      case Verb::Repeat:
        return Count(1, 1, "a number of rounds, then the lines to repeat and 'end'") &&
               IntegerAt(0, 1, INT32_MAX, "the number of rounds", c.integer);
      case Verb::End:
        return Count(0, 0, "nothing: it closes the last 'repeat'");
      case Verb::Wait:
        return Count(1, 1, "a number of seconds") && SecondsAt(0, false, "the wait", c.seconds);
      case Verb::ClockForward:
        return SecondsAt(0, false, "the clock step", c.seconds);
      case Verb::Tap:
      case Verb::DoubleTap: {
        if ((args.size() != 1 && args.size() != 4) || (args.size() == 4 && (args[1].quoted || args[1].text != "at")))
          return Fail("expects a target [at X Y]");
        if (!TargetAt(0)) return false;
        if (args.size() == 1) return true;
        Vec2 at;
        if (!ShareAt(2, "X", at.x) || !ShareAt(3, "Y", at.y)) return false;
        c.at = at;
        return true;
      }
      case Verb::Drag: {
        if (!Count(2, 3, "TARGET DIR [UNITS]") || !TargetAt(0)) return false;
        static const std::map<std::string, Vec2, std::less<>> directions = {
            {"up", {0, 1}}, {"down", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
        const auto it = directions.find(args[1].text);
        if (it == directions.end()) return Fail("the direction must be up, down, left or right, not '" + args[1].text + "'");
        c.direction = it->second;
        return args.size() < 3 || SecondsAt(2, true, "the distance", c.units);
      }
      case Verb::Key: {
        if (!Count(1, 1, "NAME")) return false;
        // SDL's key names, Shift held with a "Shift+" before the name: key Shift+Tab.
        std::string_view name = args[0].text;
        c.key.shift = name.starts_with("Shift+");
        if (c.key.shift) name.remove_prefix(6);
        const auto key = KeyNamed(name);
        if (!key) return Fail("no key the game answers is named '" + args[0].text + "'");
        c.key.key = *key;
        return true;
      }
      case Verb::Back:
      case Verb::Enter:
      case Verb::Solve:
      case Verb::Background:
      case Verb::Foreground:
        return Count(0, 0, "no arguments");
      case Verb::Type:
        if (!Count(2, 2, "TARGET \"TEXT\"") || !TargetAt(0)) return false;
        c.value = args[1];
        return true;
      case Verb::Call: {
        if (!Count(1, SIZE_MAX, "Class.Operation [ARGS]")) return false;
        c.name = args[0].text;
        const size_t dot = c.name.find('.');
        if (dot == std::string::npos || !IsIdentifier(c.name.substr(0, dot)) || !IsIdentifier(c.name.substr(dot + 1)))
          return Fail("expects Class.Operation, not '" + c.name + "'");
        for (size_t i = 1; i < args.size(); ++i) c.args.push_back(args[i].text);
        return true;
      }
      case Verb::CallOn:
        if (!Count(2, SIZE_MAX, "TARGET Operation [ARGS]") || !TargetAt(0)) return false;
        c.name = args[1].text;
        if (!IsIdentifier(c.name)) return Fail("expects an operation name, not '" + c.name + "'");
        for (size_t i = 2; i < args.size(); ++i) c.args.push_back(args[i].text);
        return true;
      case Verb::CloudFail: {
        if (!Count(1, 2, "fail [N], hold or release")) return false;
        const std::string& what = args[0].text;
        if (what == "hold" || what == "release") {
          c.verb = what == "hold" ? Verb::CloudHold : Verb::CloudRelease;
          return Count(1, 1, "no count after hold or release");
        }
        if (what != "fail") return Fail("expects fail [N], hold or release, not '" + what + "'");
        c.integer = 1;
        return args.size() < 2 || IntegerAt(1, 1, INT32_MAX, "the count", c.integer);
      }
      case Verb::Screenshot: {
        if (!Count(1, 1, "FILE.png")) return false;
        c.name = args[0].text;
        const bool png = c.name.size() > 4 && c.name.compare(c.name.size() - 4, 4, ".png") == 0;
        return png || Fail("the screenshot file must end in .png, not '" + c.name + "'");
      }
      case Verb::Ad: {
        static const std::map<std::string, AdMode, std::less<>> modes = {
            {"loaded", AdMode::Loaded}, {"never", AdMode::Never}, {"closed", AdMode::Closed}, {"earned", AdMode::Earned}};
        if (!Count(1, 1, "loaded, never, closed or earned")) return false;
        const auto it = modes.find(args[0].text);
        if (it == modes.end()) return Fail("expects loaded, never, closed or earned, not '" + args[0].text + "'");
        c.ad = it->second;
        return true;
      }
      default:
        return Check();
    }
  }

  bool Check() {
    switch (c.verb) {
      case Verb::ExpectShown:
      case Verb::ExpectHidden:
      case Verb::ExpectClickable:
      case Verb::ExpectUnclickable:
        return Count(1, 1, "a target") && TargetAt(0);
      case Verb::ExpectText:
        if (!Count(2, 2, "TARGET \"TEXT\"") || !TargetAt(0)) return false;
        c.expected = ExpectedValue{args[1].text, true, std::nullopt, 0};
        return true;
      case Verb::ExpectField: {
        if (!Count(2, 2, "Class.field VALUE")) return false;
        c.name = args[0].text;
        const size_t dot = c.name.find('.');
        if (dot == std::string::npos || !IsIdentifier(c.name.substr(0, dot)) || !IsIdentifier(c.name.substr(dot + 1)))
          return Fail("expects Class.field, not '" + c.name + "'");
        c.className = c.name.substr(0, dot), c.field = c.name.substr(dot + 1);
        return ExpectedAt(1);
      }
      case Verb::ExpectUser:
        return Count(2, 2, "FIELD VALUE") && RecordFieldAt<Entity::User>(0, true) && ExpectedAt(1);
      case Verb::ExpectSetting:
        if (!Count(2, 2, "KEY VALUE")) return false;
        c.name = args[0].text;
        return ExpectedAt(1);
      case Verb::ExpectCell: {
        if (!Count(3, 3, "ROW COL VALUE")) return false;
        long long row = 0, col = 0;
        if (!IntegerAt(0, 0, 99, "the row", row) || !IntegerAt(1, 0, 99, "the column", col)) return false;
        c.row = int(row), c.col = int(col);
        return ExpectedAt(2);
      }
      case Verb::ExpectSound:
      case Verb::ExpectMusic:
        if (!Count(1, 1, "a name")) return false;
        c.name = args[0].text;
        return true;
      case Verb::ExpectMessage:
      case Verb::ExpectShared:
        if (!Count(1, 1, "\"TEXT\"")) return false;
        c.expected = ExpectedValue{args[0].text, true, std::nullopt, 0};
        return true;
      case Verb::ExpectEvent:
        if (!Count(1, 2, "NAME [VALUE]")) return false;
        c.name = args[0].text;
        return args.size() < 2 || ExpectedAt(1);
      case Verb::ExpectMenu:
      case Verb::ExpectRunning:
      case Verb::ExpectAtRest:
      case Verb::ExpectQuit:
      case Verb::ExpectNoSound:
        return Count(0, 0, "no arguments");
      case Verb::ExpectFocus:
        if (!Count(1, 1, "a target or none")) return false;
        return args[0].text == "none" || TargetAt(0);
      case Verb::ExpectMuted:
        if (!Count(1, 1, "sound or music")) return false;
        c.name = args[0].text;
        return c.name == "sound" || c.name == "music" || Fail("expects sound or music, not '" + c.name + "'");
      case Verb::ExpectNotification:
        if (!Count(1, 2, "\"TITLE\" [SECONDS] or none")) return false;
        c.value = args[0];
        if (!c.value.quoted && c.value.text == "none") return Count(1, 1, "nothing after none");
        if (args.size() < 2) return true;
        if (!ExpectedAt(1)) return false;
        return c.expected->number || Fail("the seconds until it fires must be a number, not '" + args[1].text + "'");
      default:
        return false;
    }
  }

  bool Until() {
    // The check, without its expect- prefix, then an optional "within SECONDS".
    std::vector<ScriptArg> rest = args;
    c.seconds = 10;
    if (rest.size() >= 2 && !rest[rest.size() - 2].quoted && rest[rest.size() - 2].text == "within") {
      const ScriptArg limit = rest.back();
      rest.resize(rest.size() - 2);
      const auto v = limit.quoted ? std::nullopt : Decimal(limit.text);
      if (!v || *v <= 0) return Fail("within must be a positive number of seconds, not '" + limit.text + "'");
      c.seconds = *v;
    }
    if (rest.empty()) return Fail("expects a check, as in: until shown winPanel within 5");
    const auto it = VerbsByWord().find("expect-" + rest.front().text);
    if (rest.front().quoted || it == VerbsByWord().end())
      return Fail("'" + rest.front().text + "' is not a check (shown, hidden, text, field, ...)");
    ScriptCommand check;
    check.line = c.line, check.source = c.source, check.verb = it->second;
    const std::vector<ScriptArg> checkArgs(rest.begin() + 1, rest.end());
    Parser inner{check, checkArgs, {}};
    if (!inner.Check()) return Fail(inner.error);
    c.until.push_back(std::move(check));
    return true;
  }

  bool Parse() {
    switch (c.verb) {
      case Verb::Until: return Until();
      default: return IsSetup(c.verb) ? Setup() : Running();
    }
  }
};

}  // namespace

bool IsSetup(Verb verb) { return verb <= Verb::ServerVersion; }
bool IsCheck(Verb verb) { return verb >= Verb::ExpectMenu; }

bool NeedsForeground(Verb verb) {
  static constexpr Verb kNeedForeground[] = {Verb::Frames, Verb::Wait, Verb::Until,  Verb::Tap,
                                             Verb::DoubleTap, Verb::Drag, Verb::Back,  Verb::Key,
                                             Verb::Type,   Verb::Call, Verb::CallOn, Verb::Solve};
  return std::find(std::begin(kNeedForeground), std::end(kNeedForeground), verb) != std::end(kNeedForeground);
}

bool ExpectedValue::Matches(double actual) const {
  if (!number) return false;
  // Single precision is what the game keeps: 12.3 written matches 12.3f read.
  if (tolerance == 0) return actual == *number || float(actual) == float(*number);
  return std::abs(actual - *number) <= tolerance;
}

bool SplitScriptLine(std::string_view line, std::vector<ScriptArg>& args, std::string& error) {
  args.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    ScriptArg arg;
    if (line[i] == '"') {
      arg.quoted = true;
      bool closed = false;
      for (++i; i < line.size();) {
        const char ch = line[i++];
        if (ch == '"') {
          closed = true;
          break;
        }
        if (ch != '\\') {
          arg.text += ch;
          continue;
        }
        if (i >= line.size()) break;
        const char e = line[i++];
        if (e == 'n') arg.text += '\n';
        else if (e == '"' || e == '\\') arg.text += e;
        else return (error = std::string("unknown escape \\") + e + " (use \\\", \\\\ or \\n)", false);
      }
      if (!closed) return (error = "unclosed quotation mark", false);
      if (i < line.size() && !IsBlank(line[i]) && line[i] != '#')
        return (error = "a closing quotation mark must end the argument", false);
    } else {
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
        if (line[i] == '"') return (error = "a quotation mark inside a word; quote the whole argument", false);
        arg.text += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return true;
}

std::optional<Target> ParseTarget(const std::string& text, std::string& error) {
  Target t;
  t.written = text;
  const size_t colon = text.find(':');
  const std::string head = text.substr(0, colon);
  std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  auto cellOf = [&](TargetKind kind) -> std::optional<Target> {
    const size_t comma = rest.find(',');
    const auto row = comma == std::string::npos ? std::nullopt : Integer(rest.substr(0, comma));
    const auto col = comma == std::string::npos ? std::nullopt : Integer(rest.substr(comma + 1));
    if (!row || !col || *row < 0 || *col < 0 || *row > 99 || *col > 99)
      return (error = head + ": expects ROW,COL, not '" + rest + "'", std::nullopt);
    t.kind = kind, t.row = int(*row), t.col = int(*col);
    return t;
  };
  if (colon != std::string::npos) {
    if (head == "block") {
      // One character, which may take several bytes, then a child path.
      const size_t slash = rest.find('/');
      if (slash != std::string::npos) {
        t.path = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
        if (t.path.empty() || t.path.front() == '/' || t.path.back() == '/' || t.path.find("//") != std::string::npos)
          return (error = "block: expects C or C/Child/Path, not '" + text.substr(colon + 1) + "'", std::nullopt);
      }
      const bool single = !rest.empty() && (rest.size() == 1 || ((static_cast<unsigned char>(rest[0]) & 0xC0) == 0xC0 &&
                                                                 std::all_of(rest.begin() + 1, rest.end(), [](char b) {
                                                                   return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
                                                                 })));
      if (!single) return (error = "block: expects one character, not '" + rest + "'", std::nullopt);
      t.kind = TargetKind::Block, t.character = rest;
      return t;
    }
    if (head == "trick") return cellOf(TargetKind::Trick);
    if (head == "cell") return cellOf(TargetKind::Cell);
    if (head == "powerup") {
      if (rest != "HAMMER" && rest != "CLOCK" && rest != "SWITCH" && rest != "MIX")
        return (error = "powerup: expects HAMMER, CLOCK, SWITCH or MIX, not '" + rest + "'", std::nullopt);
      t.kind = TargetKind::PowerUp, t.powerUp = rest;
      return t;
    }
    if (head == "levelbutton") {
      const auto i = Integer(rest);
      if (!i || *i < 0 || *i > 19) return (error = "levelbutton: expects 0 to 19, not '" + rest + "'", std::nullopt);
      t.kind = TargetKind::LevelButton, t.index = int(*i);
      return t;
    }
    if (head == "path") {
      if (rest.size() < 2 || rest.front() != '/' || rest.back() == '/' || rest.find("//") != std::string::npos)
        return (error = "path: expects /Root/Child/..., not '" + rest + "'", std::nullopt);
      t.kind = TargetKind::Path, t.path = rest.substr(1);
      return t;
    }
  }
  // field[:Child/Path] or Class.field[:Child/Path]
  const size_t dot = head.find('.');
  t.kind = TargetKind::ControllerField;
  t.className = dot == std::string::npos ? "GameManager" : head.substr(0, dot);
  t.field = dot == std::string::npos ? head : head.substr(dot + 1);
  t.path = rest;
  const bool badPath = colon != std::string::npos &&
                       (rest.empty() || rest.front() == '/' || rest.back() == '/' || rest.find("//") != std::string::npos);
  if (!IsIdentifier(t.className) || !IsIdentifier(t.field) || badPath)
    return (error = "unknown target '" + text +
                    "' (expects field[:Child/Path], Class.field[:Child/Path], block:C[/Child/Path], trick:R,C, cell:R,C, "
                    "powerup:KIND, levelbutton:I or path:/Root/...)",
            std::nullopt);
  return t;
}

std::optional<ExpectedValue> ParseExpectedValue(const ScriptArg& arg, std::string& error) {
  ExpectedValue v{arg.text, arg.quoted, std::nullopt, 0};
  if (arg.quoted) return v;
  for (std::string_view mark : {"±", "+-"}) {
    const size_t at = arg.text.find(mark);
    if (at == std::string::npos) continue;
    const auto number = Decimal(arg.text.substr(0, at));
    const auto tolerance = Decimal(arg.text.substr(at + mark.size()));
    if (!number || !tolerance || *tolerance < 0)
      return (error = "bad tolerance '" + arg.text + "' (expects a number, ± or +-, and a non-negative number)",
              std::nullopt);
    v.number = number, v.tolerance = *tolerance;
    return v;
  }
  v.number = Decimal(arg.text);
  return v;
}

std::optional<PlaytestScript> ParsePlaytestScript(std::string_view text, ScriptProblem& problem) {
  PlaytestScript script;
  // Where the next running command goes: the script, or the body of each repeat still open.
  // A list is not added to while a body inside it is open, so the pointers stay good.
  std::vector<std::vector<ScriptCommand>*> open{&script.running};
  int number = 0;
  while (!text.empty() || number == 0) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    const std::string source(Trim(raw));
    auto malformed = [&](std::string reason) {
      problem = {number, source, std::move(reason)};
      return std::nullopt;
    };
    std::vector<ScriptArg> words;
    std::string error;
    if (!SplitScriptLine(raw, words, error)) return malformed(error);
    if (words.empty()) continue;
    const ScriptArg word = words.front();
    words.erase(words.begin());
    const auto it = VerbsByWord().find(word.text);
    if (word.quoted || (it == VerbsByWord().end() && word.text != "clock"))
      return malformed("unknown command '" + word.text + "'");

    ScriptCommand c;
    c.line = number, c.source = source;
    if (word.text == "clock") {
      if (words.size() != 1) return malformed("expects clock UNIX (setup) or clock +SECONDS");
      const bool forward = !words[0].quoted && !words[0].text.empty() && words[0].text.front() == '+';
      c.verb = forward ? Verb::ClockForward : Verb::ClockStart;
      if (forward) words[0].text.erase(0, 1);
    } else {
      c.verb = it->second;
    }
    Parser parser{c, words, {}};
    if (!parser.Parse()) return malformed(parser.error);
    if (IsSetup(c.verb)) {
      if (!script.running.empty())
        return malformed("'" + word.text + "' sets up the game, so it must come before line " +
                         std::to_string(script.running.front().line) + ", where the game starts");
      script.setup.push_back(std::move(c));
    } else if (c.verb == Verb::End) {
      if (open.size() == 1) return malformed("there is no 'repeat' for it to close");
      open.pop_back();
    } else {
      open.back()->push_back(std::move(c));
      if (open.back()->back().verb == Verb::Repeat) open.push_back(&open.back()->back().body);
    }
  }
  if (open.size() > 1) {
    const std::vector<ScriptCommand>& outer = *open[open.size() - 2];
    problem = {outer.back().line, outer.back().source, "this 'repeat' has no 'end'"};
    return std::nullopt;
  }
  return script;
}

}  // namespace tolvar
