#include "platform/text_fit.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// Every character half the size wide, lines 1.2 sizes apart: fits are easy to work out.
class EvenMeasure : public TextMeasure {
 public:
  // Counts bytes, so the sample texts stay ASCII. "Play" at 40 px is 80 wide.
  float Width(std::string_view line, int pixelSize, bool) override { return float(line.size()) * pixelSize / 2.f; }
  float LineHeight(int pixelSize, bool) override { return 1.2f * float(pixelSize); }
};

TEST(TextFitTest, WrapsAtBlanksAndPlusesAndShrinksWhatStillDoesNotFit) {
  struct Case {
    const char* name;
    const char* text;
    int size;
    float width, height;
    int fittedSize;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"fits as it is", "Play", 40, 200, 60, 40, {"Play"}},
      {"wraps where the box is tall enough", "Connect with Facebook", 40, 300, 100, 40, {"Connect with", "Facebook"}},
      {"a long word shrinks instead of breaking", "Pengaturan", 60, 200, 100, 40, {"Pengaturan"}},
      {"a joined caption breaks before its plus", "Bermain+10detik", 60, 300, 160, 60, {"Bermain", "+10detik"}},
      {"a caption that fits stays joined", "Next+10sec", 40, 300, 160, 40, {"Next+10sec"}},
      {"too tall for two lines, one smaller line", "Hubungkan dengan Facebook", 40, 400, 60, 32,
       {"Hubungkan dengan Facebook"}},
      {"the text's own line breaks stay", "Stage\n7", 40, 400, 100, 40, {"Stage", "7"}},
      {"runs of blanks are one break", "a  b", 40, 40, 100, 40, {"a", "b"}},
  };
  EvenMeasure measure;
  for (const Case& c : cases) {
    const FittedText fitted = FitText(c.text, c.size, false, c.width, c.height, measure);
    EXPECT_TRUE(fitted.fits) << c.name;
    EXPECT_EQ(fitted.pixelSize, c.fittedSize) << c.name;
    EXPECT_EQ(fitted.lines, c.lines) << c.name;
  }
}

TEST(TextFitTest, WhatOverflowsAtHalfSizeIsSetThereAndSaidNotToFit) {
  EvenMeasure measure;
  // At 30 px "Hubungkan" is 135 px wide, more than the box.
  const FittedText fitted = FitText("Hubungkan dengan", 60, true, 100, 200, measure);
  EXPECT_FALSE(fitted.fits);
  EXPECT_EQ(fitted.pixelSize, 30);
  // The lines are still broken at the blank although the first one overflows.
  EXPECT_EQ(fitted.lines, (std::vector<std::string>{"Hubungkan", "dengan"}));
}

}  // namespace
}  // namespace tolvar
