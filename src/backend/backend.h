#pragma once
// The server side of the four cloud functions and the table's item access. The caller's
// identity comes from the connection (`Caller`), never from a payload: a uid is bound to
// the identity that created it or that a verified sign-in linked to it, and only those
// identities may write its items. Knows no store or transport; see docs/backend.md.
// Calls run side by side on one backend and on several over one store: what must not
// interleave is one step of the store (a conditional write, a claim).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backend/daily.h"
#include "backend/play_rules.h"
#include "backend/sign_in_verifier.h"
#include "backend/store.h"
#include "records/build_version.h"
#include "records/func.h"
#include "records/stages.h"

namespace tolvar {

// The identity that the transport verified: this device when embedded, the signed
// credentials' identity id over the network.
struct Caller {
  std::string identity;
  std::string origin;         // the network address the call came from; empty in-process
  std::int64_t signedAt = 0;  // Unix seconds the call was signed at; 0 when unsigned
};

inline constexpr std::string_view ERROR_INVALID_REQUEST = "InvalidRequest";
inline constexpr std::string_view ERROR_UNKNOWN_FUNCTION = "UnknownFunction";
inline constexpr std::string_view ERROR_ACCESS_DENIED = "AccessDenied";
inline constexpr std::string_view ERROR_NOT_FOUND = "NotFound";
inline constexpr std::string_view ERROR_STORE = "StoreError";
inline constexpr std::string_view ERROR_STALE = "StaleWrite";
inline constexpr std::string_view ERROR_THROTTLED = "TooManyRequests";

// Success carries the JSON body; a function error its type and a one-line message for
// the caller. A failure inside (a store that did not answer) also says why in `cause`,
// which is for the operator's log and never sent.
struct Answer {
  std::string body;
  std::string errorType;
  std::string errorMessage;
  std::string cause;

  bool ok() const { return errorType.empty(); }
  static Answer Success(std::string body) { return {std::move(body), {}, {}, {}}; }
  static Answer Error(std::string_view type, std::string message) {
    return {{}, std::string(type), std::move(message), {}};
  }
};

struct BackendConfig {
  // Written to the admin / serviceInfo item at construction when it differs.
  std::string newestVersion{BUILD_VERSION};
  // Optimal move count of each stage, indexed by level number - 1; 0 or missing: unknown.
  std::vector<int> optimalMoves;
  int stageCount = STAGE_COUNT;
  // Unix seconds (UTC), for the life-refill start of new profiles.
  std::function<std::int64_t()> now;
  // Whether the caller may create one more account now (a limit per address); none: always.
  std::function<bool(const Caller&)> admitNewAccount;
  // Makes a date's daily stage (the programs hand in the generator); none: no daily stage.
  DailyStageMaker makeDaily;
  // The game's rules, to believe a record by its drags; none: no record carries weight.
  std::shared_ptr<const PlayRules> rules;
};

inline constexpr std::string_view ADMIN_UID = "admin";  // the service's own items; never a player's
inline constexpr std::string_view PROFILE_CTG = "info";
inline constexpr std::size_t MAX_PAYLOAD_BYTES = 16 * 1024;

class Backend {
 public:
  // The stores and verifier must outlive the backend; one object may be both stores.
  Backend(TableStore& table, RankingStore& rankings, const SignInVerifier& verifier, BackendConfig config);

  Answer Invoke(const Caller& caller, std::string_view functionName, std::string_view payloadJson);

  // Table access as the object mapper does it. GetItem's body is the item as a JSON
  // object of its attributes, or the empty text when there is none.
  Answer GetItem(const Caller& caller, std::string_view uid, std::string_view ctg);
  // `itemJson`: a ServiceInfo, Record or Info object; replaces the item whole.
  Answer PutItem(const Caller& caller, std::string_view itemJson);

  // The operator fixes a board's thresholds (kept as the admin item std:lbN), in place of
  // the computed ones; an empty list returns the board to the model.
  void SetThresholds(int stage, const std::vector<float>& thresholds);

 private:
  Answer User(const Caller& caller, std::string_view payload);
  Answer NameChange(const Caller& caller, std::string_view payload);
  Answer LeaderBoard(const Caller& caller, std::string_view payload);
  Answer ScoreToCache(const Caller& caller, std::string_view payload);
  Answer Daily(const Caller& caller, std::string_view payload);
  Answer PlayStart(const Caller& caller, std::string_view payload);
  std::vector<std::string> StageBoardsOf(std::string_view uid);
  // A time on a board: on the ranking when the backend believes it, else kept for the
  // player alone. The answer says which.
  Answer Record(const std::string& uid, const std::string& nick, const std::string& board, const PlayedBoard& played,
                float seconds, bool withinReach, const std::optional<std::string>& drags);
  bool Believes(const std::string& uid, const std::string& board, const PlayedBoard& played, float seconds,
                const std::optional<std::string>& drags);
  // The player's best times that carry no weight, by board.
  std::map<std::string, float> KeptTimes(const std::string& uid);

  TableStore& table_;
  RankingStore& rankings_;
  const SignInVerifier& verifier_;
  BackendConfig config_;
  std::vector<std::string> boardNames_;  // lb1 to lb<stageCount>
  std::shared_mutex thresholdsMutex_;
  std::map<int, std::vector<float>> fixedThresholds_;  // the admin items, read once
  std::vector<std::optional<float>> stageFloors_;      // the least seconds each stage takes, from 1
  DailyStages dailyStages_;
};

}  // namespace tolvar
