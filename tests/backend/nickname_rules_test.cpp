/*
 * Checks that nickname keys ignore case in several scripts, and that nickname length is limited by
 * characters, with 12 accepted and 13 refused.
 */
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

}  // namespace
}  // namespace tolvar
