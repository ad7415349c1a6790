#include "backend/nickname_rules.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

TEST(NickKeyTest, IgnoresCaseOfLettersBeyondAscii) {
  EXPECT_EQ(NickKey("KimLee"), NickKey("kimlee"));
  EXPECT_EQ(NickKey("ÉLODIE"), NickKey("élodie"));
  EXPECT_EQ(NickKey("ΑΘΗΝΑ"), NickKey("αθηνα"));
  EXPECT_EQ(NickKey("ИВАН"), NickKey("иван"));
  EXPECT_NE(NickKey("Kim1"), NickKey("Kim2"));
}

TEST(CheckNickTest, CountsCharactersNotBytes) {
  EXPECT_EQ(CheckNick("ИВАН"), std::nullopt);                        // 8 bytes, 4 characters
  EXPECT_EQ(CheckNick("김민수김민수김민수김민수"), std::nullopt);    // 36 bytes, 12 characters
  EXPECT_EQ(CheckNick("김민수김민수김민수김민수김"), NickProblem::Length);
  // The literal is split because a hex escape swallows every hex digit after it, and c is one.
  EXPECT_EQ(CheckNick("ab\xc2\x85" "c"), NickProblem::ControlCharacter);  // U+0085
  EXPECT_EQ(CheckNick("ab\xc0\xaf" "cd"), NickProblem::NotUtf8);              // overlong "/"
}

struct NickCase {
  const char* nick;
  std::optional<NickProblem> problem;
};

// A nickname is a name other players can read and tell apart from the service's own.
TEST(CheckNickTest, ANameMustShowItselfAndNotPassForTheServices) {
  const NickCase cases[] = {
      {"    ", NickProblem::NoVisibleCharacter},
      {"\xe3\x85\xa4\xe3\x85\xa4\xe3\x85\xa4\xe3\x85\xa4", NickProblem::InvisibleCharacter},  // U+3164 Hangul filler
      {"\xe2\x80\x8b\xe2\x80\x8b\xe2\x80\x8b\xe2\x80\x8b", NickProblem::InvisibleCharacter},  // U+200B zero width space
      {"Kim\xe2\x80\x8bLee", NickProblem::InvisibleCharacter},
      {"\xe2\x80\xaeKimLee", NickProblem::InvisibleCharacter},     // U+202E turns the text around
      {"Kim\xe2\x81\xa6Lee", NickProblem::InvisibleCharacter},     // U+2066 isolate
      {"\xef\xbb\xbfKimLee", NickProblem::InvisibleCharacter},     // U+FEFF
      {"Kim\xe3\x85\xa4Lee", NickProblem::InvisibleCharacter},     // a filler between letters
      {"\xcc\x81\xcc\x81\xcc\x81\xcc\x81", NickProblem::NoVisibleCharacter},  // marks on nothing
      {"admin", NickProblem::Reserved},
      {"ADMIN", NickProblem::Reserved},
      {"\xd0\x90" "dmin", NickProblem::Reserved},                  // Cyrillic А
      {"\xce\x91" "dm\xd1\x96n", NickProblem::Reserved},           // Greek Α, Cyrillic і
      {"adm1n", NickProblem::Reserved},
      {"Ad_min 01", NickProblem::Reserved},
      {"\xef\xbd\x81\xef\xbd\x84\xef\xbd\x8d\xef\xbd\x89\xef\xbd\x8e", NickProblem::Reserved},  // fullwidth
      {"Adrnin", NickProblem::Reserved},
      {"Player0001", NickProblem::Reserved},                       // the generated names' pattern
      {"P1ayer42", NickProblem::Reserved},
      {"\xd0\xa0layer7", NickProblem::Reserved},                   // Cyrillic Р
      {"Tolvar", NickProblem::Reserved},
      {"Kim Lee", std::nullopt},
      {"Madmin", std::nullopt},
      {"Players Club", std::nullopt},
      {"Élodie", std::nullopt},
      {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", std::nullopt},  // Иван
      {"\xf0\x9f\x90\xb1\xf0\x9f\x90\xb1\xef\xb8\x8f\xf0\x9f\x90\xb1\xf0\x9f\x90\xb1", std::nullopt},  // cats, a variation selector
  };
  for (const NickCase& c : cases) EXPECT_EQ(CheckNick(c.nick), c.problem) << c.nick;
}

TEST(CheckNickTest, TheNameGeneratedForAPlayerIsTheirsToKeep) {
  EXPECT_EQ(CheckNick("Player0001", "Player0001"), std::nullopt);
  EXPECT_EQ(CheckNick("Player0001", "Player0002"), NickProblem::Reserved);
}

}  // namespace
}  // namespace tolvar
