#include "backend/backend.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "backend/grade_thresholds.h"
#include "backend/json_writer.h"
#include "backend/nickname_rules.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "records/daily.h"
#include "records/play_proof.h"
#include "records/stages.h"

namespace tolvar {
namespace {

using nlohmann::json;

constexpr std::string_view SERVICE_INFO_CTG = "serviceInfo";
constexpr std::string_view FACEBOOK_PREFIX = "facebook:";
constexpr std::size_t MAX_ID_BYTES = 256;
constexpr std::size_t MAX_TOKEN_BYTES = 8 * 1024;
constexpr std::size_t MAX_TEXT_BYTES = 1024;
constexpr std::size_t TOP_COUNT = 10;
constexpr int WORST_GRADE = 3;
constexpr int WRITE_ATTEMPTS = 8;  // conditional writes that lost a race, read again
constexpr const char* CHANGED_TOO_OFTEN = "item: changed by other calls too often; try again";
constexpr float MAX_SCORE_SECONDS = 1e6f;
constexpr const char* COULD_NOT_COMPLETE = "The service could not complete this call; try again.";
// Kept beside a profile's attributes, never shown: the signing time of the save it holds.
constexpr const char* SAVED_AT = "savedAt";
// A player's times that carry no weight, one item of board -> seconds; and the start of
// each board's latest play, as this backend saw it.
constexpr std::string_view KEPT_CTG = "kept";
constexpr std::string_view START_CTG_PREFIX = "start:";
constexpr const char* STARTED_AT = "at";
// The backend's clock counts whole seconds, at the start and at the record.
constexpr std::int64_t CLOCK_SLACK_SECONDS = 1;

// A new player's starting profile.
constexpr std::int32_t MAX_LIVES = 5;
constexpr std::int32_t START_LIVES = MAX_LIVES;
constexpr std::int32_t START_COINS = 100;
constexpr std::int32_t START_POWER_UPS = 3;
constexpr std::string_view GENERATED_NICK_PREFIX = "Player";

enum NickChangeCode : std::int32_t {
  NICK_ACCEPTED = 0,
  NICK_BAD_LENGTH = 1,
  NICK_BAD_CHARACTER = 2,
  NICK_TAKEN = 3,
  NICK_ALREADY_CHANGED = 4,
  NICK_INVISIBLE_CHARACTER = 5,
  NICK_NOTHING_VISIBLE = 6,
  NICK_RESERVED = 7,
};

// Thrown so that a check deep in a helper can end the whole call. Both fields reach the caller
// word for word, so keep internal details out of them. `type` is only a view: it must point at
// text that outlives the throw, such as the ERROR_ constants.
struct Refusal {
  std::string_view type;
  std::string message;
};

// The size is tested before parsing, so an oversized payload costs no parse.
json ParsePayload(std::string_view payload) {
  if (payload.size() > MAX_PAYLOAD_BYTES) {
    throw Refusal{ERROR_INVALID_REQUEST, "payload: larger than " + std::to_string(MAX_PAYLOAD_BYTES) + " bytes"};
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which becomes a refusal
  // rather than a store failure.
  json parsed = json::parse(payload, nullptr, false);
  if (parsed.is_discarded()) throw Refusal{ERROR_INVALID_REQUEST, "payload: not valid JSON"};
  if (!parsed.is_object()) throw Refusal{ERROR_INVALID_REQUEST, "payload: expected a JSON object"};
  return parsed;
}

// An empty string passes. A caller that needs more tests for it, as Uid does.
std::string Text(const json& payload, const char* key, std::size_t maxBytes) {
  const auto found = payload.find(key);
  if (found == payload.end()) throw Refusal{ERROR_INVALID_REQUEST, std::string(key) + ": missing key"};
  if (!found->is_string()) throw Refusal{ERROR_INVALID_REQUEST, std::string(key) + ": expected a string"};
  std::string text = found->get<std::string>();
  if (text.size() > maxBytes) {
    throw Refusal{ERROR_INVALID_REQUEST, std::string(key) + ": longer than " + std::to_string(maxBytes) + " bytes"};
  }
  return text;
}

// A key the game may leave out (an addition to the requests); nothing when absent.
std::optional<std::string> OptionalText(const json& payload, const char* key, std::size_t maxBytes) {
  if (!payload.contains(key)) return std::nullopt;
  return Text(payload, key, maxBytes);
}

// Refusing ADMIN_UID here keeps requests away from the rows the service stores under it: its
// service info and the fixed thresholds.
std::string Uid(const json& payload, const char* key) {
  std::string uid = Text(payload, key, MAX_ID_BYTES);
  if (uid.empty()) throw Refusal{ERROR_INVALID_REQUEST, std::string(key) + ": empty"};
  for (const char c : uid) {
    // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as negative
    // and refuse every name that holds one.
    if (static_cast<unsigned char>(c) < 0x20) throw Refusal{ERROR_INVALID_REQUEST, std::string(key) + ": control character"};
  }
  if (uid == ADMIN_UID) throw Refusal{ERROR_ACCESS_DENIED, std::string(key) + ": reserved for the service"};
  return uid;
}

// At most `maxBytes` of `text`, not cutting a UTF-8 character in two.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Steps back while the byte at the cut continues a character. For "aé" (61 C3 A9) and a limit of
  // 2, byte 2 is A9, so the cut moves to 1 and "a" is left. Reading text[cut] stays in range
  // because the text is longer than the limit.
  std::size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// One of the stages this backend serves; nothing for any other board name.
std::optional<int> StageOfBoard(std::string_view board, int stageCount) {
  const std::optional<int> stage = LevelNumOfBoard(board);
  return stage && *stage <= stageCount ? stage : std::nullopt;
}

// Key of the row under ADMIN_UID that holds the thresholds fixed for a stage: "std:lb7" for stage
// 7.
std::string FixedThresholdsCtg(int stage) { return "std:" + BoardName(stage); }

std::string RequireBoard(std::string_view board, int stageCount) {
  if (!StageOfBoard(board, stageCount)) {
    throw Refusal{ERROR_INVALID_REQUEST, "ctg: not a board name lb1 to lb" + std::to_string(stageCount)};
  }
  return std::string(board);
}

// The plain attributes of an item, keys removed; and back.
std::string Attributes(json item) {
  item.erase("uid");
  item.erase("ctg");
  return item.dump();
}

// Rebuilds an item as callers see it: uid and ctg come from the row's key, and the signing time is
// dropped. Stored text that is not JSON throws, which Failed reports as a store failure.
json WholeItem(const StoredItem& stored) {
  json item = json::parse(stored.attributes);
  item.erase(SAVED_AT);
  item["uid"] = stored.uid;
  item["ctg"] = stored.ctg;
  return item;
}

// A profile together with what a conditional write needs. Revision 0 goes with a profile that has
// not been stored yet.
struct Profile {
  Entity::Info info;
  std::int64_t revision = 0;
  std::int64_t savedAt = 0;  // the signing time of the save it holds; 0: none signed
};

std::optional<Profile> LoadProfile(TableStore& store, std::string_view uid) {
  const auto stored = store.GetItem(uid, PROFILE_CTG);
  if (!stored) return std::nullopt;
  // Parsed apart from WholeItem, which strips the signing time; a row without one reads as 0.
  const json attributes = json::parse(stored->attributes);
  return Profile{FromJsonValue<Entity::Info>(WholeItem(*stored)), stored->revision,
                 attributes.value(SAVED_AT, std::int64_t{0})};
}

Profile RequireProfile(TableStore& store, std::string_view uid) {
  auto profile = LoadProfile(store, uid);
  if (!profile) throw Refusal{ERROR_NOT_FOUND, "uid: no profile yet; tolvar-user creates it"};
  return *profile;
}

// False when the stored revision is no longer `profile.revision`.
bool SaveProfile(TableStore& store, const Profile& profile) {
  // The signing time is added beside the profile's own fields and left out when it is 0, which
  // LoadProfile reads back as 0.
  json attributes = ToJsonValue(profile.info);
  if (profile.savedAt > 0) attributes[SAVED_AT] = profile.savedAt;
  return store.PutItem(profile.info.uid, PROFILE_CTG, Attributes(std::move(attributes)), profile.revision).has_value();
}

// ADMIN_UID is tested again because GetItem passes its uid straight here without going through
// Uid.
void RequireLinked(TableStore& store, const Caller& caller, std::string_view uid) {
  if (uid == ADMIN_UID || !store.IsLinked(caller.identity, uid)) {
    throw Refusal{ERROR_ACCESS_DENIED, "uid: this account belongs to another player"};
  }
}

// "Player" and digits picked from the uid, so a retried creation picks the same name.
std::string ClaimGeneratedNick(TableStore& store, std::string_view uid) {
  std::size_t seed = std::hash<std::string_view>()(uid);
  // Each attempt moves the seed on by a fixed formula that wraps on overflow, so one uid walks one
  // sequence of names. The first 50 tries use up to four digits, later ones up to eight. Numbers
  // are not padded: a seed of 1230042 gives 1230042 % 10000 = 42, so "Player42". The loop ends
  // only when a claim succeeds or the store throws.
  for (std::size_t attempt = 0;; ++attempt, seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) {
    const std::size_t digits = attempt < 50 ? 10000 : 100000000;
    const std::string nick = std::string(GENERATED_NICK_PREFIX) + std::to_string(seed % digits);
    if (store.ClaimNick(NickKey(nick), uid)) return nick;
  }
}

Entity::Info NewProfile(TableStore& store, std::string_view uid, std::int64_t now) {
  Entity::Info info;
  info.uid = std::string(uid);
  info.ctg = std::string(PROFILE_CTG);
  info.nick = ClaimGeneratedNick(store, uid);
  info.ham = info.clk = info.swt = info.mix = START_POWER_UPS;
  info.coin = START_COINS;
  info.life = START_LIVES;
  info.hdt = static_cast<std::int32_t>(now);
  return info;
}

// The fields are filled by position, so this list must follow the order in which Entity::User
// declares them.
Entity::User ToUser(const Entity::Info& info) {
  return {info.uid,  info.ctg,  info.nick, info.ham, info.clk, info.swt, info.mix,
          info.coin, info.life, info.star, info.pgs, info.grd, info.hdt, info.isNkCg};
}

// Finite seconds from 0 up; "-0" is no time a clock shows (and ranks apart from 0 on some stores).
bool IsTime(float seconds) { return std::isfinite(seconds) && !std::signbit(seconds) && seconds <= MAX_SCORE_SECONDS; }

// The whole text must be a number: "12.5s" is refused because parsing stops at the "s", and empty
// text fails outright. from_chars also reads "inf" and "nan", which IsTime then turns away.
std::optional<float> ParseScore(std::string_view text) {
  float score = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), score);
  if (error != std::errc() || end != text.data() + text.size() || !IsTime(score)) return std::nullopt;
  return score;
}

// Digits stand at even places and commas at odd ones, so a proper list has an odd length. "0,2,1"
// has 5 characters and passes; "0,2," has 4 and fails at the last test. An empty list is valid.
bool IsGradeList(std::string_view grd) {
  for (std::size_t i = 0; i < grd.size(); ++i) {
    const bool digitPlace = i % 2 == 0;
    if (digitPlace ? (grd[i] < '0' || grd[i] > '3') : grd[i] != ',') return false;
  }
  return grd.empty() || grd.size() % 2 == 1;
}

// What no play can produce is refused: counters below 0, lives past the most, progress
// past the last stage, a flag other than 0 or 1, grades beyond the stages cleared.
void CheckProfileRanges(const Entity::Info& info, int stageCount) {
  const auto require = [](bool holds, const char* key, const std::string& expected) {
    if (!holds) throw Refusal{ERROR_INVALID_REQUEST, std::string(key) + ": expected " + expected};
  };
  const std::pair<const char*, std::int32_t> counters[] = {{"ham", info.ham},   {"clk", info.clk},   {"swt", info.swt},
                                                           {"mix", info.mix},   {"coin", info.coin}, {"star", info.star},
                                                           {"hdt", info.hdt}};
  for (const auto& [key, value] : counters) require(value >= 0, key, "0 or more");
  require(info.life >= 0 && info.life <= MAX_LIVES, "life", "0 to " + std::to_string(MAX_LIVES));
  require(info.pgs >= 0 && info.pgs <= stageCount, "pgs", "0 to " + std::to_string(stageCount));
  require(info.isNkCg == 0 || info.isNkCg == 1, "isNkCg", "0 or 1");
  require(IsGradeList(info.grd), "grd", "grades 0 to 3 joined by \",\"");
  // n one-digit grades and their commas take 2n - 1 characters, so "0,2,1" gives (5 + 1) / 2 = 3.
  // This count holds only because IsGradeList has passed first.
  const auto grades = static_cast<std::int64_t>(info.grd.empty() ? 0 : (info.grd.size() + 1) / 2);
  require(grades <= info.pgs + 1, "grd", "no more grades than stages cleared");
}

// Makes a malformed item the caller's fault. Left as a RecordError, it would reach Failed as a
// store failure and hide the reason from the caller.
template <class T>
T ReadItem(const json& item) {
  try {
    return FromJsonValue<T>(item);
  } catch (const RecordError& error) {
    throw Refusal{ERROR_INVALID_REQUEST, std::string("item: ") + error.what()};
  }
}

// The answer for the exception in flight: a refusal as it is, anything else as a failure
// whose cause goes to the log only.
Answer Failed() {
  // Call this only from inside a catch block: the bare throw rethrows the exception being handled,
  // and with none it ends the program. Refusal is not a std::exception, hence its own handler.
  try {
    throw;
  } catch (const Refusal& refusal) {
    return Answer::Error(refusal.type, refusal.message);
  } catch (const std::exception& error) {
    Answer failed = Answer::Error(ERROR_STORE, COULD_NOT_COMPLETE);
    failed.cause = error.what();
    return failed;
  }
}

// The model's thresholds of a board (none fixed by the operator): from the stage's optimum
// while it has few players, from their scores after.
std::vector<float> ModelThresholds(std::optional<int> moves, const BoardSummary& board) {
  // The summary's threshold scores are read in the order of ThresholdRanks, so a rank is turned
  // into its index there. A rank that has no score in the summary counts as 0.
  const std::vector<std::int64_t> ranks = ThresholdRanks(board.count);
  return GradeThresholds(moves, board.count, [&](std::int64_t rank) {
    const auto at = std::find(ranks.begin(), ranks.end(), rank);
    const auto index = static_cast<std::size_t>(at - ranks.begin());
    return index < board.thresholdScores.size() ? board.thresholdScores[index] : 0.0f;
  });
}

int GradeOfStanding(const std::optional<Standing>& standing, const std::vector<float>& thresholds) {
  return standing ? GradeOf(thresholds, standing->score) : WORST_GRADE;
}

std::string StartCtg(std::string_view board) { return std::string(START_CTG_PREFIX) + std::string(board); }

// The player's own standing on a board: the believed one, or else their kept best, placed
// after every believed time (so it shows them their result and moves no one else's rank).
std::optional<Standing> OwnStanding(const BoardSummary& board, const std::map<std::string, float>& kept,
                                    const std::string& boardName) {
  if (board.standing) return board.standing;
  const auto found = kept.find(boardName);
  if (found == kept.end()) return std::nullopt;
  return Standing{board.count, found->second};
}

}  // namespace

Backend::Backend(TableStore& table, RankingStore& rankings, const SignInVerifier& verifier, BackendConfig config)
    : table_(table),
      rankings_(rankings),
      verifier_(verifier),
      config_(std::move(config)),
      dailyStages_(table_, config_.makeDaily) {
  if (!config_.now) {
    config_.now = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  boardNames_ = BoardNames(config_.stageCount);
  const Entity::ServiceInfo info{std::string(ADMIN_UID), std::string(SERVICE_INFO_CTG), config_.newestVersion};
  const std::string attributes = Attributes(ToJsonValue(info));
  const auto stored = table_.GetItem(ADMIN_UID, SERVICE_INFO_CTG);
  if (!stored || stored->attributes != attributes) table_.PutItem(ADMIN_UID, SERVICE_INFO_CTG, attributes, std::nullopt);
  for (int stage = 1; stage <= config_.stageCount; ++stage) {
    const auto fewest = config_.rules ? config_.rules->Fewest({stage}) : std::nullopt;
    stageFloors_.push_back(fewest ? std::optional<float>(LeastSeconds(*fewest)) : std::nullopt);
    const auto item = table_.GetItem(ADMIN_UID, FixedThresholdsCtg(stage));
    if (!item) continue;
    const json parsed = json::parse(item->attributes, nullptr, false);
    if (parsed.is_object() && parsed.contains("std") && parsed["std"].is_array() && !parsed["std"].empty())
      fixedThresholds_[stage] = parsed["std"].get<std::vector<float>>();
  }
}

// An empty list hands the stage back to the model; the row stays with an empty array, which the
// constructor skips at the next start. The exclusive lock covers both the map and the table write,
// so two calls cannot leave them with different values, and LeaderBoard waits meanwhile.
void Backend::SetThresholds(int stage, const std::vector<float>& thresholds) {
  std::unique_lock lock(thresholdsMutex_);
  if (thresholds.empty()) {
    fixedThresholds_.erase(stage);
    table_.PutItem(ADMIN_UID, FixedThresholdsCtg(stage), json{{"std", json::array()}}.dump(), std::nullopt);
    return;
  }
  fixedThresholds_[stage] = thresholds;
  table_.PutItem(ADMIN_UID, FixedThresholdsCtg(stage), json{{"std", thresholds}}.dump(), std::nullopt);
}

Answer Backend::Invoke(const Caller& caller, std::string_view functionName, std::string_view payloadJson) {
  try {
    if (caller.identity.empty()) throw Refusal{ERROR_ACCESS_DENIED, "caller: no verified identity"};
    if (functionName == FUNCTION_USER) return User(caller, payloadJson);
    if (functionName == FUNCTION_USER_NAME_CHANGE) return NameChange(caller, payloadJson);
    if (functionName == FUNCTION_LEADERBOARD) return LeaderBoard(caller, payloadJson);
    if (functionName == FUNCTION_SCORE_TO_CACHE) return ScoreToCache(caller, payloadJson);
    if (functionName == FUNCTION_DAILY) return Daily(caller, payloadJson);
    if (functionName == FUNCTION_PLAY_START) return PlayStart(caller, payloadJson);
    return Answer::Error(ERROR_UNKNOWN_FUNCTION, "function: no function named \"" +
                                                     Func::EscapeJson(Utf8Prefix(functionName, MAX_ID_BYTES)) + "\"");
  } catch (...) {
    return Failed();
  }
}

// Finds or creates the account behind a uid or a sign-in. The order matters: verify the token, ask
// admission, link the caller, create the profile, and bind the sign-in last, so a caller refused
// the uid never gets a sign-in bound to it.
Answer Backend::User(const Caller& caller, std::string_view payload) {
  const json request = ParsePayload(payload);
  const std::string uid = Uid(request, "uid");
  const std::string token = Text(request, "facebookId", MAX_TOKEN_BYTES);

  std::string account = uid;
  std::optional<std::string> signInId;
  if (!token.empty()) {
    const auto verified = verifier_.Verify(token);
    if (!verified) throw Refusal{ERROR_SIGN_IN_REFUSED, "facebookId: the sign-in could not be verified"};
    signInId = std::string(FACEBOOK_PREFIX) + *verified;
    // A sign-in that is already linked wins over the uid in the request, so a player who signs in
    // on a new device gets the old account back.
    if (auto linked = table_.AccountOfSignIn(*signInId)) account = std::move(*linked);
  }
  // A verified sign-in may hand the caller an account it does not own yet; a bare uid may not.
  const bool handedBySignIn = account != uid;
  auto profile = LoadProfile(table_, account);
  // Asked only when a bare uid or a first sign-in would create a profile, and before anything is
  // linked, so a throttled call leaves nothing behind.
  if (!profile && !handedBySignIn && config_.admitNewAccount && !config_.admitNewAccount(caller)) {
    throw Refusal{ERROR_THROTTLED, "uid: too many new players from this address; try again later"};
  }
  if (handedBySignIn) {
    table_.Link(caller.identity, account);
  } else if (!table_.ClaimAccount(caller.identity, uid)) {
    throw Refusal{ERROR_ACCESS_DENIED, "uid: this account belongs to another player"};
  }
  if (!profile) {
    // The result of the save is not tested; reading the profile back answers with the row that is
    // stored, whichever call wrote it.
    SaveProfile(table_, Profile{NewProfile(table_, account, config_.now())});
    profile = RequireProfile(table_, account);
  }
  // handedBySignIn is also false when the sign-in already led to this very uid; it is then linked
  // again to the same account.
  if (signInId && !handedBySignIn) table_.LinkSignIn(*signInId, account);
  return Answer::Success(ToJson(ToUser(profile->info)));
}

Answer Backend::NameChange(const Caller& caller, std::string_view payload) {
  const json request = ParsePayload(payload);
  const std::string uid = Uid(request, "uid");
  const std::string nick = Text(request, "nick", MAX_TEXT_BYTES);
  RequireLinked(table_, caller, uid);
  auto refuse = [](NickChangeCode code, std::string msg) {
    return Answer::Success(ToJson(Entity::Result{code, std::move(msg), {}}));
  };
  // The name the service made stays the player's until it is changed.
  const Entity::Info current = RequireProfile(table_, uid).info;
  if (const auto problem = CheckNick(nick, current.isNkCg == 0 ? std::string_view(current.nick) : std::string_view())) {
    switch (*problem) {
      case NickProblem::Length: return refuse(NICK_BAD_LENGTH, "A nickname has 4 to 12 characters.");
      case NickProblem::ControlCharacter:
      case NickProblem::NotUtf8: return refuse(NICK_BAD_CHARACTER, "A nickname cannot contain control characters.");
      case NickProblem::InvisibleCharacter:
        return refuse(NICK_INVISIBLE_CHARACTER, "A nickname cannot contain invisible characters.");
      case NickProblem::NoVisibleCharacter:
        return refuse(NICK_NOTHING_VISIBLE, "A nickname needs a letter or sign that shows.");
      case NickProblem::Reserved: return refuse(NICK_RESERVED, "That nickname is reserved.");
    }
  }
  // Nothing of a change that does not stand stays: a name this call claimed is given
  // back (or it would stay taken by nobody), and the rankings show the profile's name.
  // The rankings are renamed before the profile is saved, so a failure there answers a
  // failure with the profile as it was.
  bool claimed = false;
  bool renamed = false;
  const auto giveBack = [&](const Entity::Info& standing) {
    try {
      if (claimed && NickKey(nick) != NickKey(standing.nick)) table_.ReleaseNick(NickKey(nick), uid);
      if (renamed) rankings_.RenamePlayer(uid, standing.nick);
    } catch (const std::exception&) {
      // Already failing: the next record report names the player right again.
    }
  };
  const auto accepted = [&](std::vector<std::string> boards) {
    return Answer::Success(ToJson(Entity::Result{NICK_ACCEPTED, "Your nickname is now " + nick + ".", std::move(boards)}));
  };
  for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
    Profile profile = RequireProfile(table_, uid);
    // The same change again is a retry whose answer was lost: it gets the same answer.
    if (profile.info.isNkCg > 0 && profile.info.nick == nick) return accepted(StageBoardsOf(uid));
    if (profile.info.isNkCg > 0) {
      giveBack(profile.info);
      return refuse(NICK_ALREADY_CHANGED, "The nickname can be changed only once.");
    }
    const std::string newKey = NickKey(nick);
    if (!table_.ClaimNick(newKey, uid)) return refuse(NICK_TAKEN, "That nickname is already taken.");
    claimed = true;
    const Entity::Info before = profile.info;
    std::vector<std::string> boards;
    bool saved = false;
    try {
      if (!renamed) rankings_.RenamePlayer(uid, nick);
      renamed = true;
      boards = StageBoardsOf(uid);
      profile.info.nick = nick;
      profile.info.isNkCg = 1;
      saved = SaveProfile(table_, profile);
    } catch (const std::exception&) {
      giveBack(before);
      throw;
    }
    if (!saved) continue;  // saved meanwhile: read again
    Answer answer = accepted(std::move(boards));
    const std::string oldKey = NickKey(before.nick);
    try {
      if (oldKey != newKey) table_.ReleaseNick(oldKey, uid);
    } catch (const std::exception& error) {
      // The change stands; the old name merely stays reserved for this player.
      answer.cause = std::string("the old nickname stayed claimed: ") + error.what();
    }
    return answer;
  }
  giveBack(RequireProfile(table_, uid).info);
  throw Refusal{ERROR_STORE, CHANGED_TOO_OFTEN};
}

// The stage boards a player has results on: those the game names back in its rename report
// (a daily stage's board is none of them; the rename reaches it all the same).
std::vector<std::string> Backend::StageBoardsOf(std::string_view uid) {
  std::vector<std::string> boards = rankings_.BoardsOf(uid);
  std::erase_if(boards, [&](const std::string& board) { return !StageOfBoard(board, config_.stageCount); });
  return boards;
}

Answer Backend::LeaderBoard(const Caller& caller, std::string_view payload) {
  const json request = ParsePayload(payload);
  const std::string myKey = Text(request, "myKey", MAX_ID_BYTES + MAX_TEXT_BYTES);
  // Both a uid and a nickname may hold ":", so the uid is the first prefix the caller owns.
  std::optional<std::string> uid;
  for (std::size_t colon = myKey.find(':'); colon != std::string::npos && !uid; colon = myKey.find(':', colon + 1)) {
    const std::string_view prefix = std::string_view(myKey).substr(0, colon);
    if (prefix != ADMIN_UID && table_.IsLinked(caller.identity, prefix)) uid = std::string(prefix);
  }
  if (myKey.find(':') == std::string::npos) throw Refusal{ERROR_INVALID_REQUEST, "myKey: expected uid:nickname"};
  if (!uid) throw Refusal{ERROR_ACCESS_DENIED, "myKey: this account belongs to another player"};

  const std::vector<BoardSummary> summaries = rankings_.Summaries(boardNames_, *uid, TOP_COUNT);
  const std::map<std::string, float> kept = KeptTimes(*uid);
  std::shared_lock fixedLock(thresholdsMutex_);
  // Written as text, keys in the order the records' JSON keeps them: 220 boards built as
  // a document first cost several times the reads.
  JsonWriter out;
  out.BeginObject().Key("stageList").BeginArray();
  for (std::size_t b = 0; b < summaries.size(); ++b) {
    const BoardSummary& board = summaries[b];
    const int stage = static_cast<int>(b) + 1;
    std::vector<float> thresholds;
    if (const auto fixed = fixedThresholds_.find(stage); fixed != fixedThresholds_.end()) {
      thresholds = fixed->second;
    } else {
      const auto moves = b < config_.optimalMoves.size() ? std::optional<int>(config_.optimalMoves[b]) : std::nullopt;
      thresholds = ModelThresholds(moves, board);
    }
    out.BeginObject();
    out.Key("boardName").String(boardNames_[b]);
    out.Key("count").Integer(static_cast<std::int32_t>(board.count));
    const std::optional<Standing> own = OwnStanding(board, kept, boardNames_[b]);
    const int grade = GradeOfStanding(own, thresholds);
    out.Key("my").BeginObject();
    out.Key("grade").Integer(grade).Key("preGrade").Integer(grade);
    out.Key("rank").String(own ? std::to_string(own->rank) : std::string());
    out.Key("score").Float(own ? own->score : 0.0f);
    out.EndObject();
    out.Key("std").BeginArray();
    for (const float threshold : thresholds) out.Float(threshold);
    out.EndArray();
    out.Key("top").BeginArray();
    for (const RankedEntry& top : board.top) out.BeginObject().Key("nick").String(top.nick).Key("score").Float(top.score).EndObject();
    out.EndArray();
    out.EndObject();
  }
  out.EndArray().EndObject();
  return Answer::Success(out.Take());
}

Answer Backend::ScoreToCache(const Caller& caller, std::string_view payload) {
  const json request = ParsePayload(payload);
  const std::string action = Text(request, "action", MAX_ID_BYTES);
  const std::string uid = Uid(request, "uid");
  RequireLinked(table_, caller, uid);
  const Profile profile = RequireProfile(table_, uid);
  if (action == "record") {
    const std::string board = RequireBoard(Text(request, "ctg", MAX_ID_BYTES), config_.stageCount);
    Text(request, "nick", MAX_TEXT_BYTES);  // the ranking shows the profile's own nickname
    const auto score = ParseScore(Text(request, "scr", MAX_ID_BYTES));
    if (!score) throw Refusal{ERROR_INVALID_REQUEST, "scr: not a time in seconds"};
    const int stage = *StageOfBoard(board, config_.stageCount);
    // Level selection opens the stages up to the one after the last cleared. The clear of
    // the stage before may be saved in the profile only after this report (or its save
    // given up): its record item says so as well.
    const bool withinReach = stage <= profile.info.pgs + 1 || table_.GetItem(uid, BoardName(stage - 1)).has_value();
    return Record(uid, profile.info.nick, board, PlayedBoard{stage}, *score, withinReach,
                  OptionalText(request, RECORD_DRAGS_KEY.data(), MAX_RECORD_DRAGS_BYTES));
  }
  if (action == "nameChange") {
    Text(request, "oldNick", MAX_TEXT_BYTES);
    if (Text(request, "newNick", MAX_TEXT_BYTES) != profile.info.nick) {
      throw Refusal{ERROR_INVALID_REQUEST, "newNick: not the player's nickname; tolvar-user-name-change sets it"};
    }
    const std::string ctgList = Text(request, "ctgList", MAX_TEXT_BYTES * 4);
    for (std::size_t start = 0; !ctgList.empty() && start <= ctgList.size();) {
      const std::size_t comma = std::min(ctgList.find(',', start), ctgList.size());
      RequireBoard(std::string_view(ctgList).substr(start, comma - start), config_.stageCount);
      start = comma + 1;
    }
    rankings_.RenamePlayer(uid, profile.info.nick);
    return Answer::Success(json{{"renamed", true}}.dump());
  }
  throw Refusal{ERROR_INVALID_REQUEST, "action: expected \"record\" or \"nameChange\""};
}

// The start of a play as this backend sees it: only the latest of a board counts.
Answer Backend::PlayStart(const Caller& caller, std::string_view payload) {
  const json request = ParsePayload(payload);
  const std::string uid = Uid(request, "uid");
  const std::string board = Text(request, "ctg", MAX_ID_BYTES);
  RequireLinked(table_, caller, uid);
  const auto date = DateOfDailyBoard(board);
  if (date ? !IsServedDate(*date, config_.now()) : !StageOfBoard(board, config_.stageCount)) {
    throw Refusal{ERROR_INVALID_REQUEST, "ctg: not a board name lb1 to lb" + std::to_string(config_.stageCount) +
                                             " or the daily board of a date served"};
  }
  table_.PutItem(uid, StartCtg(board), json{{STARTED_AT, config_.now()}}.dump(), std::nullopt);
  return Answer::Success("{}");
}

// Believed: a board within the player's reach (the caller's to say), a time no play of the
// board's fewest drags beats, drags that clear the board by its rules in no less than the
// time, and a start this backend saw at least that long ago.
bool Backend::Believes(const std::string& uid, const std::string& board, const PlayedBoard& played, float seconds,
                       const std::optional<std::string>& drags) {
  if (!config_.rules || !drags) return false;
  std::optional<float> floor;
  if (played.daily) {
    const auto fewest = config_.rules->Fewest(played);
    if (fewest) floor = LeastSeconds(*fewest);
  } else {
    floor = stageFloors_[static_cast<std::size_t>(played.stage - 1)];
  }
  if (floor && seconds < *floor) return false;
  const std::optional<ReplayedPlay> replayed = config_.rules->Replay(played, *drags);
  if (!replayed || seconds < LeastSeconds(*replayed)) return false;
  const auto start = table_.GetItem(uid, StartCtg(board));
  if (!start) return false;
  const json started = json::parse(start->attributes, nullptr, false);
  if (!started.is_object() || !started.value(STARTED_AT, json()).is_number_integer()) return false;
  const std::int64_t since = config_.now() - started[STARTED_AT].get<std::int64_t>() + CLOCK_SLACK_SECONDS;
  return static_cast<double>(since) >= seconds;
}

Answer Backend::Record(const std::string& uid, const std::string& nick, const std::string& board,
                       const PlayedBoard& played, float seconds, bool withinReach,
                       const std::optional<std::string>& drags) {
  if (withinReach && Believes(uid, board, played, seconds, drags)) {
    return Answer::Success(json{{"updated", rankings_.SubmitScore(board, uid, nick, seconds)}, {"believed", true}}.dump());
  }
  for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
    const auto stored = table_.GetItem(uid, KEPT_CTG);
    json kept = stored ? json::parse(stored->attributes, nullptr, false) : json::object();
    if (!kept.is_object()) kept = json::object();
    if (kept.value(board, json()).is_number() && kept[board].get<float>() <= seconds) {
      return Answer::Success(json{{"updated", false}, {"believed", false}}.dump());
    }
    kept[board] = seconds;
    // The days no longer played go, so the item stays small.
    for (auto it = kept.begin(); it != kept.end();) {
      const auto date = DateOfDailyBoard(it.key());
      it = date && !IsServedDate(*date, config_.now()) ? kept.erase(it) : std::next(it);
    }
    if (table_.PutItem(uid, KEPT_CTG, kept.dump(), stored ? stored->revision : 0)) {
      return Answer::Success(json{{"updated", true}, {"believed", false}}.dump());
    }
  }
  throw Refusal{ERROR_STORE, CHANGED_TOO_OFTEN};
}

std::map<std::string, float> Backend::KeptTimes(const std::string& uid) {
  std::map<std::string, float> times;
  const auto stored = table_.GetItem(uid, KEPT_CTG);
  if (!stored) return times;
  const json kept = json::parse(stored->attributes, nullptr, false);
  if (!kept.is_object()) return times;
  for (const auto& [board, seconds] : kept.items()) {
    if (seconds.is_number()) times[board] = seconds.get<float>();
  }
  return times;
}

// The day's stage with its board as the leaderboard shows one, graded from the stage's own
// optimum; or a time on that board. Only for the dates served (daily.h).
Answer Backend::Daily(const Caller& caller, std::string_view payload) {
  const json request = ParsePayload(payload);
  const std::string action = Text(request, "action", MAX_ID_BYTES);
  const std::string uid = Uid(request, "uid");
  const std::string date = Text(request, "date", MAX_ID_BYTES);
  RequireLinked(table_, caller, uid);
  if (!IsServedDate(date, config_.now())) {
    throw Refusal{ERROR_INVALID_REQUEST, "date: not the UTC date of today or of a day either side (YYYY-MM-DD)"};
  }
  const std::string board = DailyBoardName(date);
  if (action == DAILY_ACTION_STAGE) {
    std::optional<Entity::Daily> daily = dailyStages_.Of(date);
    if (!daily) throw Refusal{ERROR_NOT_FOUND, "date: this service makes no daily stage"};
    const BoardSummary summary = rankings_.Summaries({board}, uid, TOP_COUNT).at(0);
    daily->board.boardName = board;
    daily->board.count = static_cast<std::int32_t>(summary.count);
    daily->board.std = ModelThresholds(daily->drags, summary);
    const std::optional<Standing> own = OwnStanding(summary, KeptTimes(uid), board);
    const int grade = GradeOfStanding(own, daily->board.std);
    daily->board.my = {own ? std::to_string(own->rank) : std::string(), own ? own->score : 0.0f, grade, grade};
    for (const RankedEntry& top : summary.top) daily->board.top.push_back({top.nick, top.score});
    return Answer::Success(ToJson(*daily));
  }
  if (action == DAILY_ACTION_RECORD) {
    const Profile profile = RequireProfile(table_, uid);
    const auto score = ParseScore(Text(request, "scr", MAX_ID_BYTES));
    if (!score) throw Refusal{ERROR_INVALID_REQUEST, "scr: not a time in seconds"};
    const std::optional<Entity::Daily> daily = dailyStages_.Of(date);
    const bool withinReach = daily && IsPlayableDate(date, config_.now());
    return Record(uid, profile.info.nick, board, PlayedBoard{0, daily ? &*daily : nullptr}, *score, withinReach,
                  OptionalText(request, RECORD_DRAGS_KEY.data(), MAX_RECORD_DRAGS_BYTES));
  }
  throw Refusal{ERROR_INVALID_REQUEST, "action: expected \"stage\" or \"record\""};
}

// The service info is the one item readable without a link to its uid. A missing item is a success
// with an empty body, so callers must tell that apart from an error.
Answer Backend::GetItem(const Caller& caller, std::string_view uid, std::string_view ctg) {
  try {
    const bool isServiceInfo = uid == ADMIN_UID && ctg == SERVICE_INFO_CTG;
    if (!isServiceInfo) RequireLinked(table_, caller, uid);
    const auto stored = table_.GetItem(uid, ctg);
    return Answer::Success(stored ? WholeItem(*stored).dump() : std::string());
  } catch (...) {
    return Failed();
  }
}

// Stores a profile or a stage record for a linked uid; any other ctg is refused. Both kinds read
// the stored row, merge with it and write against its revision, trying again up to eight times
// when the row changed in between.
Answer Backend::PutItem(const Caller& caller, std::string_view itemJson) {
  try {
    const json item = ParsePayload(itemJson);
    const std::string uid = Uid(item, "uid");
    const std::string ctg = Text(item, "ctg", MAX_ID_BYTES);
    RequireLinked(table_, caller, uid);
    if (ctg == PROFILE_CTG) {
      Entity::Info info = ReadItem<Entity::Info>(item);
      CheckProfileRanges(info, config_.stageCount);
      for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
        // Built from the sent values on each attempt, so nothing merged from an outdated row
        // carries over.
        Profile saving{info};
        const Profile stored = RequireProfile(table_, uid);
        // A save signed before the one stored is older than it (a retry or replay that
        // arrives late): it must not put the profile back.
        if (caller.signedAt > 0 && caller.signedAt < stored.savedAt) {
          throw Refusal{ERROR_STALE, "item: a save signed later than this one is stored"};
        }
        // The nickname and its change flag are the name-change function's to set.
        saving.info.nick = stored.info.nick;
        saving.info.isNkCg = std::max(info.isNkCg, stored.info.isNkCg);
        saving.revision = stored.revision;
        // The stored time never goes back: an unsigned save (0) over one signed at 500 keeps 500,
        // so a save signed at 400 that arrives later is still refused.
        saving.savedAt = std::max(caller.signedAt, stored.savedAt);
        if (SaveProfile(table_, saving)) return Answer::Success("{}");
      }
      throw Refusal{ERROR_STORE, CHANGED_TOO_OFTEN};
    }
    if (StageOfBoard(ctg, config_.stageCount)) {
      Entity::Record record = ReadItem<Entity::Record>(item);
      if (!IsTime(record.scr)) throw Refusal{ERROR_INVALID_REQUEST, "scr: not a time in seconds"};
      record.nick = RequireProfile(table_, uid).info.nick;
      for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
        // A record item keeps the player's best time on the board, as the ranking does.
        const auto stored = table_.GetItem(uid, ctg);
        if (stored) {
          const json kept = json::parse(stored->attributes, nullptr, false);
          // An equal or better stored time stands and the call still succeeds: with 41.5 kept,
          // sending 43 writes nothing. A row that does not parse or has no numeric time is
          // overwritten.
          if (kept.is_object() && kept.value("scr", json()).is_number() && kept["scr"].get<float>() <= record.scr) {
            return Answer::Success("{}");
          }
        }
        // Revision 0 stands for a row that was not there when read. A refused write leads to
        // another read, so a better time stored meanwhile is compared again and not overwritten.
        if (table_.PutItem(uid, ctg, Attributes(ToJsonValue(record)), stored ? stored->revision : 0)) {
          return Answer::Success("{}");
        }
      }
      throw Refusal{ERROR_STORE, CHANGED_TOO_OFTEN};
    }
    throw Refusal{ERROR_INVALID_REQUEST, "ctg: not an item kind of the table (\"info\" or lb1 to lb" +
                                             std::to_string(config_.stageCount) + ")"};
  } catch (...) {
    return Failed();
  }
}

}  // namespace tolvar
