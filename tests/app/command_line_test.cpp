// The flags every program shares: whole numbers read one way, with one line for a bad one.
#include <gtest/gtest.h>

#include <climits>

#include "app/command_line.h"

namespace tolvar {
namespace {

// Both ends of the range count as inside: -3 and 20 are taken, -4 and 21 refused. A leading space
// or plus sign is refused as well, though the C library's number parsing would accept it.
TEST(WholeNumber, TakesOnlyAWholeNumberInItsRange) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  const Case cases[] = {
      {"12", 12},   {"0", 0},         {"-3", -3},        {"20", 20},          {"21", std::nullopt},
      {"", std::nullopt}, {"1x", std::nullopt}, {" 1", std::nullopt}, {"+1", std::nullopt}, {"1.5", std::nullopt},
      {"-4", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.text, -3, 20), c.value) << "'" << c.text << "'";
  // The largest value must still pass, so overflow has to be told apart from a number that just
  // fits.
  EXPECT_EQ(WholeNumber("9223372036854775807", LLONG_MIN, LLONG_MAX), LLONG_MAX);
}

TEST(CommandLineInteger, GivesTheFallbackForAnAbsentFlagAndNamesTheFlagOfABadOne) {
  std::string error;
  // Covers both spellings, a value after a space and one after an equals sign. Parsing accepts
  // 'many'; it is refused only when read as an integer.
  const auto line = CommandLine::Parse({"--players", "30", "--days=many", "--seconds", "5000"},
                                       {"--players", "--days", "--seconds", "--rate"}, {}, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->Integer("--players", 200, 1, 2000, error), 30);
  EXPECT_EQ(line->Integer("--rate", 7, 1, 2000, error), 7);
  // Neither a good value nor a fallback may touch the error text.
  EXPECT_EQ(error, "");
  EXPECT_EQ(line->Integer("--days", 7, 0, 3650, error), std::nullopt);
  EXPECT_EQ(error, "--days must be a whole number from 0 to 3650, not 'many'");
  // 5000 is a whole number but above 600, and gets the same wording as text that is no number.
  EXPECT_EQ(line->Integer("--seconds", 10, 1, 600, error), std::nullopt);
  EXPECT_EQ(error, "--seconds must be a whole number from 1 to 600, not '5000'");
}

}  // namespace
}  // namespace tolvar
