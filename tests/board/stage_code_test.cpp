// A stage's code carries the whole board and refuses, with one reason, whatever is not a
// code of a board of the level format.
#include "board/stage_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "board/all_levels.h"

namespace tolvar {
namespace {

class StageCodes : public ::testing::Test {
 protected:
  void SetUp() override { AllLevels::BuildCatalogue(); }
};

SharedStage StageOf(const LevelSettings& level) { return {level.word, level.board}; }

std::string Letters(std::string code) {
  code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
  return code;
}

TEST_F(StageCodes, EveryStageOfTheCatalogueComesBackWhole) {
  size_t longest = 0;
  for (const LevelSettings& level : AllLevels::_levels) {
    const std::string code = StageCode(StageOf(level));
    const StageCodeReading back = ReadStageCode(code);
    ASSERT_EQ(back.fault, StageCodeFault::kNone) << code;
    EXPECT_EQ(back.stage, StageOf(level)) << code;
    longest = std::max(longest, Letters(code).size());
  }
  EXPECT_LE(longest, 64u);
}

TEST_F(StageCodes, CaseSpacesDashesAndLookAlikeLettersDoNotMatter) {
  const std::string code = StageCode(StageOf(AllLevels::_levels[79]));
  std::string typed = Letters(code);
  std::transform(typed.begin(), typed.end(), typed.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  std::replace(typed.begin(), typed.end(), '0', 'o');
  std::replace(typed.begin(), typed.end(), '1', 'l');
  typed.insert(3, " ");
  EXPECT_EQ(ReadStageCode(typed).stage, StageOf(AllLevels::_levels[79]));
}

TEST_F(StageCodes, AnyOneLetterMistypedOrTwoNeighboursSwappedIsCaught) {
  const std::string letters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  for (int level : {0, 79, 219}) {
    const std::string code = Letters(StageCode(StageOf(AllLevels::_levels[static_cast<size_t>(level)])));
    for (size_t at = 0; at < code.size(); ++at) {
      for (char other : letters) {
        if (other == code[at]) continue;
        std::string typo = code;
        typo[at] = other;
        EXPECT_EQ(ReadStageCode(typo).fault, StageCodeFault::kCheckFails) << typo;
      }
      if (at + 1 < code.size() && code[at] != code[at + 1]) {
        std::string swapped = code;
        std::swap(swapped[at], swapped[at + 1]);
        EXPECT_EQ(ReadStageCode(swapped).fault, StageCodeFault::kCheckFails) << swapped;
      }
    }
    EXPECT_EQ(ReadStageCode(code.substr(0, code.size() - 1)).fault, StageCodeFault::kCheckFails);
  }
}

std::vector<bool> Bits(const std::string& ones_and_zeros) {
  std::vector<bool> bits;
  for (char c : ones_and_zeros) bits.push_back(c == '1');
  return bits;
}

TEST_F(StageCodes, WhatIsNoCodeGetsOneReason) {
  // version 1, a 5x5 board, word 123: then the 3x3 inside (1 = wall) and the pieces.
  const std::string head = "001" "000" "000" "000";
  const std::string floor = "000000000";
  const std::string pieces = "0000" "0001" "0010";  // 1, 2 and 3 on the first open cells
  const std::string none = "000000" "0" "000";       // no 4..9, no teleport, no tricks
  ASSERT_EQ(ReadStageCode(CodeOfBits(Bits(head + floor + pieces + none))).fault, StageCodeFault::kNone);
  const std::string huge(300, 'A');
  const struct {
    std::string code;
    StageCodeFault fault;
  } cases[] = {
      {"", StageCodeFault::kEmpty},
      {" - -", StageCodeFault::kEmpty},
      {"ABC!D", StageCodeFault::kUnknownLetter},
      {"ABCU", StageCodeFault::kUnknownLetter},
      {"A\xC3\x84", StageCodeFault::kUnknownLetter},
      {huge, StageCodeFault::kTooLong},
      {std::string(65, '0'), StageCodeFault::kTooLong},
      {"ABC", StageCodeFault::kCheckFails},
      {CodeOfBits(Bits("010" "000" "000" "000" + floor + pieces + none)), StageCodeFault::kBadContent},  // version 2
      {CodeOfBits(Bits("001" "111" "000" "000" + floor)), StageCodeFault::kBadContent},                  // 12 rows
      {CodeOfBits(Bits("001" "000" "000" "111" + floor)), StageCodeFault::kBadContent},                  // word of 10
      {CodeOfBits(Bits(head + floor + "0000" "0000" "0010" + none)), StageCodeFault::kBadContent},       // 1 and 2 on one cell
      {CodeOfBits(Bits(head + floor + "0000" "0001" "1001" + none)), StageCodeFault::kBadContent},       // past the open cells
      {CodeOfBits(Bits(head + "111111111" + "0" "0" "0")), StageCodeFault::kBadContent},                 // no room at all
      {CodeOfBits(Bits(head + floor + pieces)), StageCodeFault::kBadContent},                             // cut short
      {CodeOfBits(Bits(head + floor + pieces + none + "00000")), StageCodeFault::kBadContent},            // trailing content
      {CodeOfBits(Bits(head + floor + pieces + "000000" "0" "111" "0011" "0100" "0101" "0110" "0111" "1000" "1001")),
       StageCodeFault::kBadContent},  // seven tricks on a board with room for six
  };
  for (const auto& c : cases) EXPECT_EQ(ReadStageCode(c.code).fault, c.fault) << c.code;
}

}  // namespace
}  // namespace tolvar
