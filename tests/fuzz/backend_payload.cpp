// Each backend function's payload handling, on a real SQLite store: the first byte picks the
// call, the second the caller, the rest is the payload (for an item read: uid, newline, ctg).
// Every answer is a JSON body or a one-line refusal of a known kind; a payload never makes
// the store fail or the backend crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "fuzz_support.h"
#include "records/func.h"
#include "records/stages.h"

namespace tolvar::fuzz {
namespace {

const Caller kCallers[] = {{"device-alice"}, {"device-bob"}};

struct World {
  World() : store(ScratchFolder() / "tolvar.db"), backend(store, store, verifier, Config()) {
    // Both callers own a profile, so payloads naming them reach past the access checks.
    for (const char* uid : {"u-alice", "u-bob"}) {
      const Caller& caller = kCallers[uid[2] == 'b'];
      Check(backend.Invoke(caller, FUNCTION_USER, Func::GetUserRequest(uid, "").payload).ok(), "no profile");
    }
  }
  static BackendConfig Config() {
    BackendConfig config;
    config.optimalMoves.assign(STAGE_COUNT, 6);
    config.now = [] { return std::int64_t{1'700'000'000}; };
    return config;
  }
  NoSignIn verifier;
  SqliteStore store;
  Backend backend;
};

void CheckAnswer(const Answer& answer) {
  if (answer.ok()) {
    Check(answer.body.empty() || nlohmann::json::accept(answer.body), "an answer body that is not JSON");
    return;
  }
  const std::string_view type = answer.errorType;
  Check(type == ERROR_INVALID_REQUEST || type == ERROR_UNKNOWN_FUNCTION || type == ERROR_ACCESS_DENIED ||
            type == ERROR_SIGN_IN_REFUSED || type == ERROR_NOT_FOUND,
        "a payload made the store fail or gave an unknown error kind");
  Check(!answer.errorMessage.empty() && answer.errorMessage.find('\n') == std::string::npos,
        "a refusal without its one-line reason");
}

}  // namespace
}  // namespace tolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvar;
  static fuzz::World world;
  if (size < 2) return 0;
  const Caller& caller = fuzz::kCallers[data[1] % 2];
  const std::string_view payload = fuzz::AsText(data + 2, size - 2);
  switch (data[0] % 6) {
    case 0: fuzz::CheckAnswer(world.backend.Invoke(caller, FUNCTION_USER, payload)); break;
    case 1: fuzz::CheckAnswer(world.backend.Invoke(caller, FUNCTION_USER_NAME_CHANGE, payload)); break;
    case 2: fuzz::CheckAnswer(world.backend.Invoke(caller, FUNCTION_LEADERBOARD, payload)); break;
    case 3: fuzz::CheckAnswer(world.backend.Invoke(caller, FUNCTION_SCORE_TO_CACHE, payload)); break;
    case 4: {
      const size_t newline = std::min(payload.find('\n'), payload.size());
      fuzz::CheckAnswer(world.backend.GetItem(caller, payload.substr(0, newline),
                                              payload.substr(std::min(newline + 1, payload.size()))));
      break;
    }
    default: fuzz::CheckAnswer(world.backend.PutItem(caller, payload)); break;
  }
  return 0;
}
