/*
 * Pins the texts that Func produces and reads: request payloads, displayed times, scores, grade
 * lists and the device id. Payloads are compared byte for byte through a parameterised suite,
 * while the other functions run through small tables or direct calls. A change of spacing,
 * rounding or escaping in Func therefore fails here even if the result would still be valid.
 */
#include "records/func.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvar {
namespace {

// The name becomes part of the test's name through PrintTo, so it must be unique and hold only
// letters, digits and underscores.
struct PayloadCase {
  const char* name;
  InvokeRequest request;
  std::string_view functionName;
  std::string_view payload;
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const PayloadCase& c, std::ostream* out) { *out << c.name; }
};

class PayloadTest : public ::testing::TestWithParam<PayloadCase> {};

// The comparison includes the spaces around the colons. The accept check also guards the table
// itself, since an expected text that is not valid JSON would otherwise pass by matching.
TEST_P(PayloadTest, IsByteForByteAndOneValidObject) {
  const PayloadCase& c = GetParam();
  EXPECT_EQ(c.request.functionName, c.functionName);
  EXPECT_EQ(c.request.payload, c.payload);
  EXPECT_EQ(c.request.invocationType, InvocationType::RequestResponse);
  EXPECT_TRUE(nlohmann::json::accept(c.request.payload)) << c.request.payload;
}

INSTANTIATE_TEST_SUITE_P(
    Builders, PayloadTest,
    ::testing::Values(
        PayloadCase{"user", Func::GetUserRequest("A1", "fb9"), "tolvar-user",
                    R"({"uid" : "A1","facebookId" : "fb9"})"},
        PayloadCase{"userEmpty", Func::GetUserRequest("", ""), "tolvar-user", R"({"uid" : "","facebookId" : ""})"},
        PayloadCase{"nameChange", Func::GetUserNameChangeRequest("A1", "Kim"), "tolvar-user-name-change",
                    R"({"uid" : "A1","nick" : "Kim"})"},
        PayloadCase{"nameQuoteBackslash", Func::GetUserNameChangeRequest("A1", R"(K"i\m)"), "tolvar-user-name-change",
                    R"({"uid" : "A1","nick" : "K\"i\\m"})"},
        PayloadCase{"nameControls", Func::GetUserNameChangeRequest("A1", "a\nb\tc\x01\x1f\x7f"),
                    "tolvar-user-name-change", "{\"uid\" : \"A1\",\"nick\" : \"a\\nb\\tc\\u0001\\u001f\x7f\"}"},
        PayloadCase{"nameUtf8Unchanged", Func::GetUserNameChangeRequest("A1", "Kim 김"), "tolvar-user-name-change",
                    "{\"uid\" : \"A1\",\"nick\" : \"Kim 김\"}"},
        PayloadCase{"leaderboard", Func::GetLeaderBoardRequest("A1", "Kim"), "tolvar-leaderboard",
                    R"({"myKey" : "A1:Kim"})"},
        PayloadCase{"leaderboardEmptyName", Func::GetLeaderBoardRequest("A1", ""), "tolvar-leaderboard",
                    R"({"myKey" : "A1:"})"},
        PayloadCase{"leaderboardEscapesWholeKey", Func::GetLeaderBoardRequest("A\"1", "K\\m"), "tolvar-leaderboard",
                    R"({"myKey" : "A\"1:K\\m"})"},
        PayloadCase{"record", Func::GetScoreToCache_Record("A1", "lb5", "Kim", "95.5"), "tolvar-score-to-cache",
                    R"({"action" : "record","uid" : "A1","ctg" : "lb5","nick" : "Kim","scr" : "95.5"})"},
        PayloadCase{"recordEmpty", Func::GetScoreToCache_Record("", "", "", ""), "tolvar-score-to-cache",
                    R"({"action" : "record","uid" : "","ctg" : "","nick" : "","scr" : ""})"},
        PayloadCase{"nameChangeCache", Func::GetScoreToCache_NameChange("A1", "Kim", "Lee\"", "lb1,lb2"),
                    "tolvar-score-to-cache",
                    R"({"action" : "nameChange","uid" : "A1","oldNick" : "Kim","newNick" : "Lee\"","ctgList" : "lb1,lb2"})"}),
    ::testing::PrintToStringParamName());

TEST(PayloadEscapingTest, QuotedNicknameStaysOneStringValue) {
  // The nickname closes its own string and object and then spells a second "uid". Left unescaped
  // it would break the payload's structure; escaped, it comes back unchanged as one value beside
  // the original uid.
  const std::string nick = "\"},\"uid\" : \"B2\\";
  const auto payload = nlohmann::json::parse(Func::GetUserNameChangeRequest("A1", nick).payload);
  EXPECT_EQ(payload.size(), 2u);
  EXPECT_EQ(payload["uid"], "A1");
  EXPECT_EQ(payload["nick"], nick);
}

struct TimeCase {
  double seconds;
  bool isDecimal;
  std::string_view text;
};

TEST(GetTimeStrTest, Table) {
  // With decimals the value is rounded to hundredths: 9.994 becomes 999 hundredths and reads
  // 00:09.99, while 3599.996 becomes 360000 and reads 60:00.00. Minutes run on past 59, as there
  // is no hours part.
  const TimeCase cases[] = {
      {75.25, false, "01:15"}, {75.25, true, "01:15.25"}, {1800, false, "30:00"}, {0, false, "00:00"},
      {0, true, "00:00.00"},   {59.5, true, "00:59.50"},  {600, false, "10:00"}, {9.994, true, "00:09.99"},
      {61, true, "01:01.00"},  {3599.25f, true, "59:59.25"},
      // Rounded once, then split: a value that rounds up to a whole minute carries into it.
      {59.6, false, "01:00"},  {59.999, true, "01:00.00"}, {119.5, false, "02:00"}, {3599.996, true, "60:00.00"},
      // Nothing negative is shown: a remaining time at or past zero reads zero.
      {-10, false, "00:00"},   {-0.004, true, "00:00.00"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(Func::GetTimeStr(c.seconds, c.isDecimal), c.text) << c.seconds << " decimal " << c.isDecimal;
  }
  // A whole number and a float of the same value must give the same text.
  EXPECT_EQ(Func::GetTimeStr(1799, false), Func::GetTimeStr(1799.0f, false));
}

TEST(ScoreTextTest, ShortestWithAtMostSevenDigits) {
  // The float nearest to 1/3 needs more digits to be exact, but is cut to seven: 0.3333333.
  // Likewise 123.456789f rounds to 123.4568, and negative zero loses its sign.
  const std::pair<float, std::string_view> cases[] = {
      {12.5f, "12.5"}, {60.0f, "60"}, {0.0f, "0"}, {-0.0f, "0"}, {95.5f, "95.5"}, {39.99f, "39.99"},
      {0.1f, "0.1"},   {1.0f / 3.0f, "0.3333333"}, {123.456789f, "123.4568"}, {1234.5f, "1234.5"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Func::ScoreText(value), text);
}

TEST(GradeListTest, RoundTrips) {
  // Empty text means an empty list, not a list with one malformed piece.
  EXPECT_TRUE(Func::StrToList("").empty());
  EXPECT_EQ(Func::ListToStr({}), "");
  EXPECT_EQ(Func::StrToList("2"), std::vector<int>({2}));
  EXPECT_EQ(Func::StrToList("0,1,3"), std::vector<int>({0, 1, 3}));
  EXPECT_EQ(Func::ListToStr({0, 1, 3}), "0,1,3");
}

// 3 takes the place of a piece that is no number, so the grades after it keep their index. A
// trailing comma leaves an empty last piece, which counts too: "1," gives two entries.
TEST(GradeListTest, MalformedPieceReadsAsNoStarInPlace) {
  EXPECT_EQ(Func::StrToList("0,x,1"), std::vector<int>({0, 3, 1}));
  EXPECT_EQ(Func::StrToList("1,"), std::vector<int>({1, 3}));
}

// Returns a fixed id, so the test does not depend on the machine it runs on.
class FixedDevice : public DeviceIdSource {
 public:
  explicit FixedDevice(std::string id) : id_(std::move(id)) {}
  std::string UniqueDeviceIdentifier() const override { return id_; }

 private:
  std::string id_;
};

TEST(GetDeviceIdTest, IsThePlatformIdentifier) {
  EXPECT_EQ(Func::GetDeviceId(FixedDevice("dev-42")), "dev-42");
  // An empty identifier is passed on as it is, with no substitute made up.
  EXPECT_EQ(Func::GetDeviceId(FixedDevice("")), "");
}

}  // namespace
}  // namespace tolvar
