#pragma once
// The requests to the cloud functions, byte for byte, and the small helpers of the records:
// time texts, the device id and the grade list. Pure functions; nothing here touches a network.
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

inline constexpr std::string_view FUNCTION_USER = "tolvar-user";
inline constexpr std::string_view FUNCTION_USER_NAME_CHANGE = "tolvar-user-name-change";
inline constexpr std::string_view FUNCTION_LEADERBOARD = "tolvar-leaderboard";
inline constexpr std::string_view FUNCTION_SCORE_TO_CACHE = "tolvar-score-to-cache";
// The user function's refusal of a sign-in it cannot verify; told so of an id an older
// install kept, the game drops that id.
inline constexpr std::string_view ERROR_SIGN_IN_REFUSED = "SignInRefused";

enum class InvocationType { RequestResponse };

struct InvokeRequest {
  std::string functionName;
  std::string payload;
  InvocationType invocationType = InvocationType::RequestResponse;
  bool operator==(const InvokeRequest&) const = default;
};

// Where the device's unique identifier comes from; the platform's device service.
class DeviceIdSource {
 public:
  virtual ~DeviceIdSource() = default;
  // Empty when the platform has none.
  virtual std::string UniqueDeviceIdentifier() const = 0;
};

struct Func {
  static InvokeRequest GetUserRequest(std::string_view uid, std::string_view facebookId);
  static InvokeRequest GetUserNameChangeRequest(std::string_view uid, std::string_view nick);
  static InvokeRequest GetLeaderBoardRequest(std::string_view uid, std::string_view name);
  static InvokeRequest GetScoreToCache_Record(std::string_view uid, std::string_view ctg, std::string_view nick,
                                              std::string_view scr);
  static InvokeRequest GetScoreToCache_NameChange(std::string_view uid, std::string_view oldNick,
                                                  std::string_view newNick, std::string_view ctgList);

  // "mm:ss" or "mm:ss.hh"; integer seconds convert implicitly and read the same.
  static std::string GetTimeStr(double time, bool isDecimal);
  // The `scr` text of a best time: shortest text with at most seven significant digits.
  static std::string ScoreText(float scr);
  static std::string GetDeviceId(const DeviceIdSource& device);

  // Grade list "0,1,3" <-> {0, 1, 3}; the empty text is the empty list. A piece that is
  // not a decimal int reads as grade 3 (no star), so later entries keep their places.
  static std::vector<int> StrToList(std::string_view intListStr);
  static std::string ListToStr(const std::vector<int>& intList);

  // Standard JSON string escaping: quotation mark, backslash and controls below U+0020.
  static std::string EscapeJson(std::string_view text);
  static void AppendEscapedJson(std::string& out, std::string_view text);
};

}  // namespace tolvar
