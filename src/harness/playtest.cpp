#include "harness/playtest.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "harness/game_driver.h"
#include "harness/playtest_game.h"
#include "harness/playtest_script.h"
#include "backend/nickname_rules.h"
#include "game/game_manager.h"
#include "platform/temporary_folder.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "records/stages.h"
#if TOLVAR_SDL
#include "platform/sdl/desktop.h"
#endif

namespace tolvar {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr int64_t kDefaultClockStart = 1767225600;
constexpr const char* kDefaultDeviceId = "playtest-device";
#if TOLVAR_SDL
constexpr int kScreenshotWidth = 540, kScreenshotHeight = 960;
#endif

// The data folder of one run, gone with it.
std::string Quoted(const std::string& text) { return "\"" + Func::EscapeJson(text) + "\""; }

// One argument of a named operation, quoted as scene buttons write them.
std::string CallWord(const std::string& text) {
  std::string word = "\"";
  for (char c : text) {
    if (c == '\n') {
      word += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') word += '\\';
    word += c;
  }
  return word + "\"";
}

std::string NumberText(double v) {
  if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v)).ptr;
  return std::string(buffer, end);
}

// "a, b, c": the entries from `first` on.
std::string JoinedFrom(const std::vector<std::string>& entries, size_t first) {
  std::string joined;
  for (size_t i = first; i < entries.size(); ++i) joined += (joined.empty() ? "" : ", ") + entries[i];
  return joined;
}

// What a check found: it holds, it does not (yet), or it cannot hold however long one waits.
struct Verdict {
  enum State { Held, NotHeld, Broken } state = Held;
  std::string found;
  static Verdict Hold() { return {}; }
  static Verdict Not(std::string found) { return {NotHeld, std::move(found)}; }
  static Verdict Broke(std::string why) { return {Broken, std::move(why)}; }
  bool held() const { return state == Held; }
};

GameOptions OptionsFor(const PlaytestScript& script, GameOptions options) {
  options.clockStart = kDefaultClockStart;
  if (options.deviceId.empty()) options.deviceId = kDefaultDeviceId;
  for (const ScriptCommand& c : script.setup) {
    switch (c.verb) {
      case Verb::Lang: options.lang = c.name; break;
      case Verb::DeviceId: options.deviceId = c.name; break;
      case Verb::ClockStart: options.clockStart = c.integer; break;
      case Verb::Seed: options.seed = static_cast<uint32_t>(c.integer); break;
      case Verb::ServerVersion: options.newestVersion = c.name; break;
      case Verb::Interactive: options.interactive = true; break;
      default: break;
    }
  }
  return options;
}

class PlaytestRunner {
 public:
  // Relative screenshot files land beside the script, wherever it is run from.
  PlaytestRunner(GameApp& app, fs::path scriptFolder, const std::function<bool(Scene&)>& showFrame)
      : app_(app), scene_(app.scene()), driver_(app), scriptFolder_(std::move(scriptFolder)), showFrame_(showFrame) {
    driver_.answersDialogs = false;  // the script answers them, or checks that they stay
    if (showFrame_) driver_.afterFrame = [this] { windowClosed_ = windowClosed_ || !showFrame_(scene_); };
  }

  // Setup that reaches the settings store or the backend: after Open, before the scene.
  std::string Prepare(const ScriptCommand& c) {
    try {
      switch (c.verb) {
        case Verb::Setting: return PresetSetting(c.name, c.value);
        case Verb::User: return PresetUserField(c.name, c.value);
        case Verb::Record: return PresetRecord(c.integer, c.name, c.seconds);
        case Verb::Thresholds: {
          if (c.integer > STAGE_COUNT) return "level " + std::to_string(c.integer) + " does not exist";
          app_.backend().SetThresholds(int(c.integer), std::vector<float>(c.numbers.begin(), c.numbers.end()));
          return {};
        }
        default: return {};
      }
    } catch (const std::exception& e) {
      return std::string("the backend store failed: ") + e.what();
    }
  }

  Verdict Perform(const ScriptCommand& c);
  bool quitReached() const { return quitReached_; }
  bool windowClosed() const { return windowClosed_; }

 private:
  void RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) driver_.Step();
  }
  static long long FramesFor(double seconds) { return std::llround(seconds / GameDriver::kFrameSeconds); }

  std::string PlayerUid() const {
    const std::string stored = app_.services().settings->GetString("uid", "");
    return stored.empty() ? app_.device().UniqueIdentifier() : stored;
  }
  std::string PresetSetting(const std::string& key, const ScriptArg& value);
  std::string PresetUserField(const std::string& field, const ScriptArg& value);
  std::string PresetRecord(long long level, const std::string& nick, double seconds);

  ObjectLookup Resolve(const Target& t);
  Verdict Evaluate(const ScriptCommand& check);
  Verdict CheckField(const ScriptCommand& c);
  Verdict CheckUser(const ScriptCommand& c);
  Verdict CheckSetting(const ScriptCommand& c);
  Verdict CheckRecorded(const std::vector<std::string>& recorded, size_t& cursor, const std::string& what,
                        const std::function<bool(size_t)>& matches);
  Verdict Until(const ScriptCommand& c);

  Verdict Tap(const Target& target, Vec2 share, int times);
  Verdict Type(const ScriptCommand& c);
  Verdict CallOn(const ScriptCommand& c);
  Verdict Screenshot(const std::string& file);
  Verdict MoveToBackground(bool background);
  Verdict CheckNotification(const ScriptCommand& c);

  GameApp& app_;
  Scene& scene_;
  GameDriver driver_;
  fs::path scriptFolder_;
  const std::function<bool(Scene&)>& showFrame_;
  size_t soundCursor_ = 0, eventCursor_ = 0;
  bool quitReached_ = false, windowClosed_ = false;
  bool inBackground_ = false;
};

std::string PlaytestRunner::PresetSetting(const std::string& key, const ScriptArg& value) {
  const auto integer = value.quoted ? std::nullopt : detail::ParseInteger(value.text);
  if (integer && *integer >= INT32_MIN && *integer <= INT32_MAX) {
    app_.services().settings->SetInt(key, static_cast<int>(*integer));
  } else {
    app_.services().settings->SetString(key, value.text);
  }
  return {};
}

std::string PlaytestRunner::PresetUserField(const std::string& field, const ScriptArg& value) {
  const std::string uid = PlayerUid();
  SqliteStore& store = app_.store();
  auto stored = store.GetItem(uid, PROFILE_CTG);
  if (!stored) {
    // The backend makes the profile, as the game's first start-up would, and links it to this device.
    const Answer created = app_.backend().Invoke(app_.caller(), FUNCTION_USER, Func::GetUserRequest(uid, "").payload);
    if (!created.ok()) return "the backend did not create the player record: " + created.errorMessage;
    stored = store.GetItem(uid, PROFILE_CTG);
    if (!stored) return "the backend kept no player record for " + uid;
  }
  json attributes = json::parse(stored->attributes, nullptr, false);
  if (!attributes.is_object()) return "the stored player record of " + uid + " is not a JSON object";
  if (field == "nick") {
    // Nicknames stay unique, as the name-change function keeps them.
    const std::string oldKey = NickKey(attributes.value("nick", std::string())), newKey = NickKey(value.text);
    if (!store.ClaimNick(newKey, uid)) return "the nickname " + Quoted(value.text) + " belongs to another player";
    if (oldKey != newKey) store.ReleaseNick(oldKey, uid);
  }
  if (ToJsonValue(Entity::Info{})[field].is_number()) {
    attributes[field] = *detail::ParseInteger(value.text);
  } else {
    attributes[field] = value.text;
  }
  if (!store.PutItem(uid, PROFILE_CTG, attributes.dump(), stored->revision))
    return "the player record changed while it was being preset";
  if (field == "nick") store.RenamePlayer(uid, value.text);
  return {};
}

std::string PlaytestRunner::PresetRecord(long long level, const std::string& nick, double seconds) {
  if (level > STAGE_COUNT) return "there is no stage " + std::to_string(level);
  const std::string board = BoardName(int(level));
  const std::string uid = "rival-" + NickKey(nick);
  SqliteStore& store = app_.store();
  if (!store.ClaimNick(NickKey(nick), uid)) return "the nickname " + Quoted(nick) + " belongs to another player";
  json attributes = ToJsonValue(Entity::Record{uid, board, nick, static_cast<float>(seconds)});
  attributes.erase("uid"), attributes.erase("ctg");
  store.PutItem(uid, board, attributes.dump(), std::nullopt);
  store.SubmitScore(board, uid, nick, static_cast<float>(seconds));
  return {};
}

ObjectLookup PlaytestRunner::Resolve(const Target& t) {
  auto below = [](GameObject* from, const std::string& path, const std::string& start) -> ObjectLookup {
    // Segment by segment, so a miss names the child that is not there.
    GameObject* at = from;
    size_t begin = 0;
    while (at && begin < path.size()) {
      const size_t slash = std::min(path.find('/', begin), path.size());
      const std::string name = path.substr(begin, slash - begin);
      GameObject* child = at->Child(name);
      if (!child) return {nullptr, start + (at->parent() ? at->Path() : std::string()) + " has no child '" + name + "'", {}};
      at = child, begin = slash + 1;
    }
    if (at->destroyed()) return {nullptr, at->Path() + " is destroyed", {}};
    return {at, {}, {}};
  };
  switch (t.kind) {
    case TargetKind::ControllerField: {
      Behaviour* owner = scene_.FindBehaviour(t.className);
      if (!owner) return {nullptr, {}, "no " + t.className + " in the scene"};
      FieldTable fields;
      owner->Fields(fields);
      const FieldTable::Entry* entry = fields.Find(t.field);
      if (!entry) return {nullptr, {}, t.className + " has no field '" + t.field + "'"};
      const auto* held = std::get_if<GameObject**>(&entry->ref);
      if (!held) return {nullptr, {}, t.className + "." + t.field + " does not hold one object"};
      if (!**held) return {nullptr, t.className + "." + t.field + " holds no object", {}};
      return below(**held, t.path, "");
    }
    case TargetKind::Path: return below(&scene_.root(), t.path, "the scene root");
    case TargetKind::Block: {
      const ObjectLookup block = FindBlockTarget(scene_, t.character);
      return block.object ? below(block.object, t.path, "") : block;
    }
    case TargetKind::Trick: return FindTrickTarget(scene_, t.row, t.col);
    case TargetKind::Cell: return FindCellTarget(scene_, t.row, t.col);
    case TargetKind::PowerUp: return FindPowerUpTarget(scene_, t.powerUp);
    case TargetKind::LevelButton: return FindLevelButtonTarget(scene_, t.index);
  }
  return {};
}

Verdict PlaytestRunner::Tap(const Target& target, Vec2 share, int times) {
  const ObjectLookup found = Resolve(target);
  if (!found.object) return Verdict::Not(found.error.empty() ? "missing: " + found.missing : found.error);
  std::string why;
  return driver_.TapAt(*found.object, share, why, times) ? Verdict::Hold() : Verdict::Not(why);
}

Verdict PlaytestRunner::Type(const ScriptCommand& c) {
  const ObjectLookup found = Resolve(*c.target);
  if (!found.object) return Verdict::Not(found.error.empty() ? "missing: " + found.missing : found.error);
  InputField* input = found.object->Get<InputField>();
  if (!input) return Verdict::Not(found.object->Path() + " has no input field");
  if (!scene_.IsDrawn(*found.object)) return Verdict::Not(found.object->Path() + " is not on screen");
  input->SetText(c.value.text);  // a player cannot type past the limit
  return Verdict::Hold();
}

Verdict PlaytestRunner::CallOn(const ScriptCommand& c) {
  const ObjectLookup found = Resolve(*c.target);
  if (!found.object) return Verdict::Not(found.error.empty() ? "missing: " + found.missing : found.error);
  for (const auto& component : found.object->components()) {
    auto* behaviour = dynamic_cast<Behaviour*>(component.get());
    if (!behaviour || !scene_.operations().Has(behaviour->className(), c.name)) continue;
    std::string error;
    if (!scene_.operations().CallOn(*behaviour, c.name, c.args, error))
      return Verdict::Not(std::string(behaviour->className()) + "." + c.name + ": " + error);
    return Verdict::Hold();
  }
  return Verdict::Not("no behaviour on " + found.object->Path() + " has the operation " + c.name);
}

Verdict PlaytestRunner::Screenshot(const std::string& file) {
#if TOLVAR_SDL
  const fs::path path = scriptFolder_ / file;
  std::string error;
  if (!Desktop::RenderToPng(scene_, kScreenshotWidth, kScreenshotHeight, path.string(), error)) return Verdict::Not(error);
  return Verdict::Hold();
#else
  (void)file;
  return Verdict::Not("this build has no window (built without SDL2)");
#endif
}

Verdict PlaytestRunner::MoveToBackground(bool background) {
  if (inBackground_ == background)
    return Verdict::Not(background ? "the game is in the background already" : "the game is not in the background");
  inBackground_ = background;
  scene_.BroadcastApplicationPause(background);
  return Verdict::Hold();
}

Verdict PlaytestRunner::CheckNotification(const ScriptCommand& c) {
  const Notifications* notifications = app_.services().notifications;
  if (!notifications) return Verdict::Broke("this run has no notification service");
  const int64_t now = app_.services().clock->NowUnix();
  std::vector<std::string> scheduled;
  for (const ScheduledNotification& n : notifications->pending()) {
    const int64_t due = n.fireAtUnix - now;
    if (n.title == c.value.text && (!c.expected || c.expected->Matches(static_cast<double>(due)))) return Verdict::Hold();
    scheduled.push_back(Quoted(n.title) + " in " + std::to_string(due) + " s");
  }
  const bool none = !c.value.quoted && c.value.text == "none";
  if (scheduled.empty()) return none ? Verdict::Hold() : Verdict::Not("nothing scheduled");
  return Verdict::Not("found " + JoinedFrom(scheduled, 0));
}

Verdict PlaytestRunner::CheckField(const ScriptCommand& c) {
  Behaviour* owner = scene_.FindBehaviour(c.className);
  if (!owner) return Verdict::Not("no " + c.className + " in the scene");
  FieldTable fields;
  owner->Fields(fields);
  const FieldTable::Entry* entry = fields.Find(c.field);
  if (!entry) return Verdict::Broke(c.className + " has no field '" + c.field + "'");
  const ExpectedValue& e = *c.expected;
  auto number = [&](double actual) -> Verdict {
    if (!e.number) return Verdict::Broke(c.name + " is a number; " + Quoted(e.text) + " is not");
    return e.Matches(actual) ? Verdict::Hold() : Verdict::Not("found " + NumberText(actual));
  };
  if (auto* b = std::get_if<bool*>(&entry->ref)) {
    if (e.quoted || (e.text != "true" && e.text != "false"))
      return Verdict::Broke(c.name + " is true or false, not " + e.text);
    return (**b ? "true" : "false") == e.text ? Verdict::Hold() : Verdict::Not(std::string("found ") + (**b ? "true" : "false"));
  }
  if (auto* i = std::get_if<int*>(&entry->ref)) return number(**i);
  if (auto* f = std::get_if<float*>(&entry->ref)) return number(**f);
  if (auto* s = std::get_if<std::string*>(&entry->ref))
    return **s == e.text ? Verdict::Hold() : Verdict::Not("found " + Quoted(**s));
  return Verdict::Broke(c.name + " is not a true/false, number or text field");
}

Verdict PlaytestRunner::CheckUser(const ScriptCommand& c) {
  if (!GameManager::_instance) return Verdict::Not("no GameManager in the scene");
  const json user = ToJsonValue(GameManager::_instance->user);
  const json& actual = user.at(c.name);
  const ExpectedValue& e = *c.expected;
  if (actual.is_number()) {
    if (!e.number) return Verdict::Broke("user." + c.name + " is a number; " + Quoted(e.text) + " is not");
    return e.Matches(actual.get<double>()) ? Verdict::Hold() : Verdict::Not("found " + NumberText(actual.get<double>()));
  }
  const std::string text = actual.get<std::string>();
  return text == e.text ? Verdict::Hold() : Verdict::Not("found " + Quoted(text));
}

Verdict PlaytestRunner::CheckSetting(const ScriptCommand& c) {
  const SettingsStore& settings = *app_.services().settings;
  if (!settings.HasKey(c.name)) return Verdict::Not("no key " + Quoted(c.name));
  // The store keeps an int or a text under a key; each read gives the fallback for the other kind.
  const std::string noText = "\x01";
  const std::string text = settings.GetString(c.name, noText);
  const bool isText = text != noText;
  const ExpectedValue& e = *c.expected;
  const bool wantsInt = !e.quoted && detail::ParseInteger(e.text);
  if (isText) {
    if (!wantsInt && text == e.text) return Verdict::Hold();
    return Verdict::Not("found the text " + Quoted(text));
  }
  const int value = settings.GetInt(c.name, 0);
  if (e.number && !e.quoted && e.Matches(value)) return Verdict::Hold();
  return Verdict::Not("found the int " + std::to_string(value));
}

Verdict PlaytestRunner::CheckRecorded(const std::vector<std::string>& recorded, size_t& cursor, const std::string& what,
                                      const std::function<bool(size_t)>& matches) {
  for (size_t i = cursor; i < recorded.size(); ++i) {
    if (matches(i)) {
      cursor = i + 1;
      return Verdict::Hold();
    }
  }
  if (cursor >= recorded.size())
    return Verdict::Not(cursor == 0 ? "no " + what + " so far" : "no " + what + " since the previous expect-" + what);
  return Verdict::Not("found only " + JoinedFrom(recorded, cursor));
}

Verdict PlaytestRunner::Evaluate(const ScriptCommand& c) {
  ObjectLookup found;
  if (c.target) {
    found = Resolve(*c.target);
    if (!found.error.empty()) return Verdict::Broke(found.error);
    if (!found.object) {
      if (c.verb == Verb::ExpectHidden) return Verdict::Hold();
      return Verdict::Not("missing: " + found.missing);
    }
  }
  GameObject* o = found.object;
  switch (c.verb) {
    case Verb::ExpectMenu:
    case Verb::ExpectRunning:
    case Verb::ExpectAtRest: {
      const std::string why = c.verb == Verb::ExpectMenu      ? WhyNotAtMenu()
                              : c.verb == Verb::ExpectRunning ? WhyNotRunning()
                                                              : WhyNotAtRest();
      return why.empty() ? Verdict::Hold() : Verdict::Not(why);
    }
    case Verb::ExpectShown: {
      const std::string hidden = GameDriver::HiddenReason(*o);
      return hidden.empty() ? Verdict::Hold() : Verdict::Not("found " + o->Path() + " " + hidden);
    }
    case Verb::ExpectHidden:
      return GameDriver::IsVisible(o) ? Verdict::Not("found " + o->Path() + " shown") : Verdict::Hold();
    case Verb::ExpectText: {
      std::string text;
      if (const auto* label = o->Get<TextLabel>()) text = label->text;
      else if (const auto* mesh = o->Get<TextMesh>()) text = mesh->text;
      else return Verdict::Broke(o->Path() + " has no text label or text mesh");
      return text == c.expected->text ? Verdict::Hold() : Verdict::Not("found " + Quoted(text));
    }
    case Verb::ExpectClickable:
    case Verb::ExpectUnclickable: {
      const Button* button = o->Get<Button>();
      if (!button) return Verdict::Broke(o->Path() + " has no button");
      const std::string why = driver_.WhyNotClickable(*o, *button);
      if (c.verb == Verb::ExpectClickable) return why.empty() ? Verdict::Hold() : Verdict::Not("found it " + why);
      return why.empty() ? Verdict::Not("found it clickable") : Verdict::Hold();
    }
    case Verb::ExpectField: return CheckField(c);
    case Verb::ExpectUser: return CheckUser(c);
    case Verb::ExpectSetting: return CheckSetting(c);
    case Verb::ExpectCell: {
      std::string error;
      const auto value = CellValue(scene_, c.row, c.col, error);
      if (!value) return Verdict::Broke(error);
      return c.expected->text == *value ? Verdict::Hold() : Verdict::Not("found " + Quoted(*value));
    }
    case Verb::ExpectSound: {
      const RecordingSound* sound = app_.recordingSound();
      if (!sound) return Verdict::Broke("this run plays real sound; cues are not recorded");
      return CheckRecorded(sound->played, soundCursor_, "sound", [&](size_t i) { return sound->played[i] == c.name; });
    }
    case Verb::ExpectNoSound: {
      const RecordingSound* sound = app_.recordingSound();
      if (!sound) return Verdict::Broke("this run plays real sound; cues are not recorded");
      if (soundCursor_ >= sound->played.size()) return Verdict::Hold();
      return Verdict::Not("heard " + JoinedFrom(sound->played, soundCursor_));
    }
    case Verb::ExpectMuted: {
      const Services& s = app_.services();
      const bool muted = c.name == "sound" ? s.sound && s.sound->mute : s.music && s.music->mute;
      return muted ? Verdict::Hold() : Verdict::Not("found the " + c.name + " audible");
    }
    case Verb::ExpectNotification: return CheckNotification(c);
    case Verb::ExpectMusic: {
      const RecordingMusic* music = app_.recordingMusic();
      if (!music) return Verdict::Broke("this run plays real music; tracks are not recorded");
      return music->track() == c.name ? Verdict::Hold() : Verdict::Not("found " + Quoted(music->track()));
    }
    case Verb::ExpectMessage: {
      std::string error;
      const auto message = CurrentMessage(scene_, error);
      if (!message) return Verdict::Broke(error);
      return *message == c.expected->text ? Verdict::Hold() : Verdict::Not("found " + Quoted(*message));
    }
    case Verb::ExpectEvent: {
      const auto& events = app_.analytics().events;
      std::vector<std::string> shown;
      for (const auto& e : events) shown.push_back(e.value.empty() ? e.name : e.name + " " + e.value);
      return CheckRecorded(shown, eventCursor_, "event", [&](size_t i) {
        return events[i].name == c.name && (!c.expected || events[i].value == c.expected->text ||
                                             (c.expected->number && detail::ParseDecimal(events[i].value) &&
                                              c.expected->Matches(*detail::ParseDecimal(events[i].value))));
      });
    }
    case Verb::ExpectFocus: {
      GameObject* focus = KeyboardFocus(scene_);
      if (focus == o) return Verdict::Hold();
      return Verdict::Not(focus ? "found the mark on " + focus->Path() : "found no mark drawn");
    }
    case Verb::ExpectShared: {
      const std::string& shared = app_.recordingSharing().shared;
      return shared == c.expected->text ? Verdict::Hold() : Verdict::Not("found " + Quoted(shared));
    }
    case Verb::ExpectQuit:
      if (!app_.device().quitRequested()) return Verdict::Not("the game has not asked to quit");
      quitReached_ = true;
      return Verdict::Hold();
    default:
      return Verdict::Broke("not a check");
  }
}

Verdict PlaytestRunner::Until(const ScriptCommand& c) {
  const ScriptCommand& check = c.until.front();
  const long long limit = static_cast<long long>(std::ceil(c.seconds / GameDriver::kFrameSeconds - 1e-6));
  for (long long frame = 0;; ++frame) {
    Verdict v = Evaluate(check);
    if (v.state != Verdict::NotHeld) return v;
    if (frame >= limit) return Verdict::Not("not within " + NumberText(c.seconds) + " s: " + v.found);
    driver_.Step();
  }
}

Verdict PlaytestRunner::Perform(const ScriptCommand& c) {
  if (IsCheck(c.verb)) return Evaluate(c);
  if (inBackground_ && NeedsForeground(c.verb)) return Verdict::Not("the game is in the background; bring it back with foreground first");
  switch (c.verb) {
    case Verb::Frames: RunFrames(c.integer); return Verdict::Hold();
    case Verb::Wait: RunFrames(FramesFor(c.seconds)); return Verdict::Hold();
    case Verb::Until: return Until(c);
    case Verb::ClockForward: app_.manualClock()->Advance(c.seconds); return Verdict::Hold();
    case Verb::Tap:
    case Verb::DoubleTap: return Tap(*c.target, c.at.value_or(GameDriver::kCentre), c.verb == Verb::DoubleTap ? 2 : 1);
    case Verb::Drag: {
      const ObjectLookup found = Resolve(*c.target);
      if (!found.object) return Verdict::Not(found.error.empty() ? "missing: " + found.missing : found.error);
      std::string why;
      return driver_.DragBy(*found.object, c.direction, c.units, why) ? Verdict::Hold() : Verdict::Not(why);
    }
    case Verb::Back:
    case Verb::Enter: {
      InputFrame input;
      (c.verb == Verb::Back ? input.backKeyDown : input.submit) = true;
      driver_.Step(input);
      return Verdict::Hold();
    }
    case Verb::Key: {
      InputFrame input;
      input.AddKey(c.key);
      driver_.Step(input);
      return Verdict::Hold();
    }
    case Verb::Type: return Type(c);
    case Verb::Call: {
      // Through the registry, exactly as a scene button names it.
      std::string call = c.name;
      for (const std::string& arg : c.args) call += " " + CallWord(arg);
      std::string error;
      return scene_.operations().Call(scene_, call, nullptr, error) ? Verdict::Hold() : Verdict::Not(error);
    }
    case Verb::CallOn: return CallOn(c);
    case Verb::Screenshot: return Screenshot(c.name);
    case Verb::Background: return MoveToBackground(true);
    case Verb::Foreground: return MoveToBackground(false);
    case Verb::CloudFail: app_.cloud().FailNext(static_cast<int>(c.integer)); return Verdict::Hold();
    case Verb::CloudHold: app_.cloud().Hold(); return Verdict::Hold();
    case Verb::CloudRelease: app_.cloud().Release(); return Verdict::Hold();
    case Verb::Ad: {
      using Mode = ScriptedRewardedVideo::Mode;
      static constexpr Mode modes[] = {Mode::ClosedBeforeReward, Mode::Never, Mode::Closed, Mode::Earned};
      app_.rewardedVideo().SetMode(modes[static_cast<int>(c.ad)]);
      return Verdict::Hold();
    }
    case Verb::Solve: {
      std::string error;
      return driver_.Solve(error) ? Verdict::Hold() : Verdict::Not(error);
    }
    default: return Verdict::Broke("not a running command");
  }
}

struct Tally {
  std::ostream& out;
  int passed = 0, failed = 0;
  int Finish(int code) {
    out << "playtest: " << passed << " passed, " << failed << " failed\n";
    return code;
  }
  int Fail(const ScriptCommand& c, const std::string& why) {
    ++failed;
    out << "line " << c.line << ": " << c.source << ": " << why << "\n";
    return Finish(1);
  }
};

}  // namespace

int RunPlaytest(const std::filesystem::path& scriptPath, const GameOptions& base, std::ostream& out,
                const std::function<bool(Scene&)>& showFrame) {
  Tally tally{out};
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    out << "playtest: cannot read " << scriptPath.string() << "\n";
    return tally.Finish(2);
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ScriptProblem problem;
  const auto script = ParsePlaytestScript(text, problem);
  if (!script) {
    out << "line " << problem.line << ": " << problem.source << ": " << problem.reason << "\n";
    return tally.Finish(2);
  }

  GameOptions options = OptionsFor(*script, base);
  std::optional<TemporaryFolder> temporary;  // outlives the game, which keeps files open in it
  if (options.dataDir.empty()) {
    try {
      options.dataDir = temporary.emplace("tolvar-playtest").path();
    } catch (const std::exception& e) {
      out << "playtest: " << e.what() << "\n";
      return tally.Finish(1);
    }
  }
  std::string error;
  GameApp app(options);
  if (!app.Open(error)) {
    // A game that cannot start is a broken data file or scene, not a failed check.
    std::cerr << "tolvar: " << error << "\n";
    return tally.Finish(2);
  }
  PlaytestRunner runner(app, scriptPath.parent_path(), showFrame);
  // Settings first: the player record to preset is the one under the preset uid.
  for (const bool settings : {true, false}) {
    for (const ScriptCommand& c : script->setup) {
      if ((c.verb == Verb::Setting) != settings) continue;
      if (const std::string why = runner.Prepare(c); !why.empty()) return tally.Fail(c, why);
    }
  }
  if (!app.LoadScene(error)) {
    // A game that cannot start is a broken data file or scene, not a failed check.
    std::cerr << "tolvar: " << error << "\n";
    return tally.Finish(2);
  }
  // The run's code once a command ends it; a repeat's body is played over, each command
  // counted every time, and a failure says in which round.
  std::optional<int> ended;
  std::string round;
  const std::function<void(const std::vector<ScriptCommand>&)> play = [&](const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
      if (c.verb == Verb::Repeat) {
        const std::string outer = round;
        for (long long i = 1; i <= c.integer && !ended; ++i) {
          round = outer + "round " + std::to_string(i) + " of " + std::to_string(c.integer) + ": ";
          play(c.body);
        }
        round = outer;
      } else {
        const Verdict v = runner.Perform(c);
        if (runner.windowClosed()) {
          ended = tally.Fail(c, round + "the window was closed");
        } else if (!v.held()) {
          ended = tally.Fail(c, round + v.found);
        } else {
          ++tally.passed;
          if (runner.quitReached()) ended = tally.Finish(0);
        }
      }
      if (ended) return;
    }
  };
  play(script->running);
  return ended ? *ended : tally.Finish(0);
}

}  // namespace tolvar
