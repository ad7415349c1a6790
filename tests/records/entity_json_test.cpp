/*
 * Checks that records survive the way to JSON text and back, and that bad text is refused with a
 * reason. Two sample builders feed the round trips and the checks of exact keys and number forms.
 * The malformed cases go through FromJson alone and compare the error it returns, which names the
 * path to the offending value.
 */
#include "records/entity_json.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// Filled by position, so the values must follow the field order of Entity::User. Neighbouring
// numbers differ, so two swapped fields show up.
Entity::User SampleUser() {
  return {"A1", "info", "김민수", 1, 2, 3, 4, 1234, 5, 7, 12, "0,1,3", 1700000000, 1};
}

// One stage with entries and one left almost at its defaults, so both kinds pass through the round
// trip.
Entity::LeaderBoard SampleBoard() {
  Entity::Stage played;
  played.boardName = "lb1";
  played.count = 3;
  played.top = {{"Kim", 12.3f}, {"Lee", 15.0f}};
  played.my.rank = "0";
  played.my.score = 12.3f;
  played.my.preGrade = 1;
  played.std = {12.5f, 20, 30.25f, 41};
  Entity::Stage fresh;
  fresh.boardName = "lb2";
  fresh.my.grade = fresh.my.preGrade = 3;
  return {{played, fresh}};
}

// The ASSERT must come before back.value is dereferenced. It leaves only this helper, so the
// caller still goes on to its next record.
template <class T>
void ExpectRoundTrip(const T& record) {
  const std::string text = ToJson(record);
  const Decoded<T> back = FromJson<T>(text);
  ASSERT_TRUE(back) << back.error << " in " << text;
  EXPECT_EQ(*back.value, record) << text;
}

TEST(RecordJsonTest, EveryRecordRoundTrips) {
  ExpectRoundTrip(Entity::ServiceInfo{"admin", "serviceInfo", "1.008"});
  ExpectRoundTrip(Entity::Record{"A1", "lb7", "Kim \"K\"", 39.99f});
  ExpectRoundTrip(Entity::UserToInfo(SampleUser()));
  ExpectRoundTrip(SampleUser());
  ExpectRoundTrip(SampleBoard());
  ExpectRoundTrip(Entity::Result{1, "Nickname already in use", {"lb1", "lb9"}});
}

TEST(RecordJsonTest, KeysAreFieldNamesAndTimesShortNumbers) {
  const auto stage = nlohmann::json::parse(ToJson(SampleBoard()))["stageList"][0];
  // 12.3f widened to double would print as 12.300000190734863; the expected 12.3 shows that the
  // shortest text of the float is written. Keys come out in alphabetical order because
  // nlohmann::json sorts them, whatever order the text had.
  EXPECT_EQ(stage["boardName"], "lb1");
  EXPECT_EQ(stage["top"][0].dump(), R"({"nick":"Kim","score":12.3})");
  EXPECT_EQ(stage["my"].dump(), R"({"grade":0,"preGrade":1,"rank":"0","score":12.3})");
  EXPECT_EQ(stage["std"].dump(), "[12.5,20.0,30.25,41.0]");
}

TEST(RecordJsonTest, UserToInfoCopiesEveryField) {
  const Entity::Info info = Entity::UserToInfo(SampleUser());
  // Equal texts mean equal keys and values, so a field dropped in the copy shows as a difference.
  EXPECT_EQ(ToJson(info), ToJson(SampleUser()));
  EXPECT_EQ(info.isNkCg, 1);
}

TEST(RecordJsonTest, UndeclaredKeysAreIgnoredAndUtf8Survives) {
  const auto top = FromJson<Entity::Top>(R"({"nick":"Zoë 김","score":9,"extra":[1,2]})");
  ASSERT_TRUE(top) << top.error;
  EXPECT_EQ(top.value->nick, "Zoë 김");
  EXPECT_EQ(top.value->score, 9.0f);
}

struct MalformedCase {
  const char* text;
  const char* reason;
};

TEST(RecordJsonTest, MalformedLeaderBoardFailsWithReason) {
  // Only the first problem is reported, so the rows also fix the reading order: the row with a top
  // entry lacking its score has an empty "my" as well, yet the error names top[0].score. In the
  // last row 1e300 fits a double but not a float, whose largest value is about 3.4e38.
  const MalformedCase cases[] = {
      {"", "not valid JSON"},
      {"{\"stageList\":[", "not valid JSON"},
      {"{\"stageList\":[{\"boardName\":\"\xff\"}]}", "not valid JSON"},
      {"[]", "answer: expected an object"},
      {"{}", "stageList: missing key"},
      {R"({"stageList":[{"boardName":"lb1","count":0,"top":[],"std":[]}]})", "stageList[0].my: missing key"},
      {R"({"stageList":[{"boardName":"lb1","count":0,"top":[],"my":{"rank":"","score":0,"grade":3,"preGrade":3}}]})",
       "stageList[0].std: missing key"},
      {R"({"stageList":[{"boardName":"lb1","count":"3","top":[],"my":{},"std":[]}]})",
       "stageList[0].count: expected a number"},
      {R"({"stageList":[{"boardName":"lb1","count":1.5,"top":[],"my":{},"std":[]}]})",
       "stageList[0].count: expected a 32-bit integer"},
      {R"({"stageList":[{"boardName":"lb1","count":1,"top":[{"nick":"a"}],"my":{},"std":[]}]})",
       "stageList[0].top[0].score: missing key"},
      {R"({"stageList":[{"boardName":"lb1","count":1,"top":[],"my":{"rank":0},"std":[]}]})",
       "stageList[0].my.rank: expected a string"},
      {R"({"stageList":[{"boardName":"lb1","count":1,"top":[],"my":{"rank":"","score":0,"grade":0,"preGrade":0},"std":[1e300]}]})",
       "stageList[0].std[0]: number out of range"},
  };
  for (const MalformedCase& c : cases) {
    const auto decoded = FromJson<Entity::LeaderBoard>(c.text);
    EXPECT_FALSE(decoded) << c.text;
    EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
  }
}

TEST(RecordJsonTest, MalformedUserFailsWholly) {
  // 99999999999 is above 2147483647, the largest 32-bit integer. The valid keys before it do not
  // rescue the record.
  const auto decoded = FromJson<Entity::User>(R"({"uid":"A1","ctg":"info","nick":"Kim","ham":99999999999})");
  EXPECT_FALSE(decoded);
  EXPECT_EQ(decoded.error, "ham: expected a 32-bit integer");
}

}  // namespace
}  // namespace tolvar
