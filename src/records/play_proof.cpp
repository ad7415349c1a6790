#include "records/play_proof.h"

#include <string>

namespace tolvar {

InvokeRequest PlayStartRequest(std::string_view uid, std::string_view ctg) {
  return {std::string(FUNCTION_PLAY_START),
          R"({"uid" : ")" + Func::EscapeJson(uid) + R"(","ctg" : ")" + Func::EscapeJson(ctg) + R"("})"};
}

void AddDrags(InvokeRequest& request, std::string_view drags) {
  request.payload.pop_back();
  request.payload += R"(,")" + std::string(RECORD_DRAGS_KEY) + R"(" : ")" + Func::EscapeJson(drags) + R"("})";
}

}  // namespace tolvar
