#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "presentation/multi_text.h"
#include "presentation_scene.h"

namespace tolvar {
namespace {

class MultiTextTest : public testing::PresentationScene {
 protected:
  // The services keep a pointer to device_, so assigning to it in place is enough for the next
  // scene to see the new language. The returned reference belongs to the loaded scene and must not
  // be used after the next call.
  MultiText& StartWithLanguage(const std::string& language) {
    device_ = HeadlessDevice("device-1", language);
    Load(R"({"objects": [{"name": "Texts", "components": [{"type": "MultiText"}]}]})");
    Frame();
    return *MultiText::lm;
  }
};

TEST_F(MultiTextTest, OnlyAnIndonesianDeviceGetsIndonesian) {
  struct Case {
    const char* language;
    bool indonesian;
  };
  // The match ignores case and accepts a region after a hyphen or an underscore. "in" is the older
  // code for Indonesian; "ind" shows that a mere prefix is not enough, and an empty language falls
  // back to English.
  for (Case c : {Case{"id", true}, {"id-ID", true}, {"id_ID", true}, {"ID", true}, {"in", true}, {"en", false},
                 {"en-US", false}, {"ms", false}, {"ind", false}, {"", false}}) {
    const MultiText& texts = StartWithLanguage(c.language);
    EXPECT_EQ(texts.isIndonesian(), c.indonesian) << "'" << c.language << "'";
    EXPECT_EQ(texts.Failed(), c.indonesian ? "Gagal" : "Failed") << "'" << c.language << "'";
  }
}

TEST_F(MultiTextTest, TextsComeOutExactlyInBothLanguages) {
  using Text = std::string (MultiText::*)() const;
  struct Case {
    Text text;
    const char* english;
    const char* indonesian;
  };
  // Pointers to member functions let one table hold both versions side by side, so a text cannot
  // be checked in one language and forgotten in the other.
  const Case cases[] = {
      {&MultiText::Second, "sec", "detik"},  // a unit of seconds, not minutes ("menit")
      {&MultiText::Quit, "Quit", "Keluar?"},
      {&MultiText::QuitQuestion, "Quit the game?", "Keluar dari game?"},
      {&MultiText::Cancel, "Cancel", "Batal"},
      {&MultiText::On, "ON", "HIDUP"},
      {&MultiText::Claim, "CLAIM", "AMBIL"},
      {&MultiText::LoseLife, "You will lose 1 life !", "Kamu akan kehilangan 1 nyawa!"},
      {&MultiText::WarningMsg, "You can only change your name ONCE!", "Kamu hanya bisa mengganti nama SATU KALI"},
      {&MultiText::ClockGuide, "Rewind 30% of the elapsed time", "Mundurkan 30% waktu terlewat"},
      {&MultiText::NotEnoughCoin, "You don't have enough coins", "Kamu tidak memiliki cukup coin"},
      {&MultiText::TabToPlay, "Tap to play", "Ketuk untuk bermain"},
      {&MultiText::Logout, "Logout", "keluar"},
      {&MultiText::Stage, "Stage", "tahap"},
      {&MultiText::StartStr, "Start", "Mulai"},
      {&MultiText::TutorialStep1Guide, "Arrange the blocks in order", "Atur blok secara berurutan."},
  };
  // The English loop must finish before the next StartWithLanguage, which replaces the scene this
  // reference points into.
  const MultiText& english = StartWithLanguage("en");
  for (const Case& c : cases) EXPECT_EQ((english.*c.text)(), c.english);
  const MultiText& indonesian = StartWithLanguage("id");
  for (const Case& c : cases) EXPECT_EQ((indonesian.*c.text)(), c.indonesian);
}

// Texts with a count: the English noun agrees with its number, the Indonesian has none.
TEST_F(MultiTextTest, CountedTextsAgreeWithTheirNumber) {
  using Counted = std::function<std::string(const MultiText&)>;
  struct Case {
    Counted text;
    const char* english;
    const char* indonesian;
  };
  const Case cases[] = {
      {[](const MultiText& m) { return m.DragsLine(1, 1); }, "1 drag \u00b7 best 1", "1 geseran \u00b7 terbaik 1"},
      {[](const MultiText& m) { return m.DragsLine(12, 9); }, "12 drags \u00b7 best 9", "12 geseran \u00b7 terbaik 9"},
      {[](const MultiText& m) { return m.DragsWithPowerUps(3); }, "3 drags \u00b7 power-ups helped",
       "3 geseran \u00b7 dibantu power-up"},
      {[](const MultiText& m) { return m.ResultToShare({"Stage 7", 75.5f, 6, 5, false, 2, 0}); },
       "Tolvar \u00b7 Stage 7\n01:15.50 \u00b7 6 drags (best 5)\n\u2605\u2605\u2606",
       "Tolvar \u00b7 Stage 7\n01:15.50 \u00b7 6 geseran (terbaik 5)\n\u2605\u2605\u2606"},
      {[](const MultiText& m) { return m.ResultToShare({"X", 9, 4, 5, true, 3, 2}); },
       "Tolvar \u00b7 X\n00:09.00 \u00b7 4 drags (power-ups helped)\n\u2605\u2605\u2605 \u00b7 Streak: 2 days",
       "Tolvar \u00b7 X\n00:09.00 \u00b7 4 geseran (dibantu power-up)\n\u2605\u2605\u2605 \u00b7 Beruntun: 2 hari"},
      {[](const MultiText& m) { return m.NextPuzzleIn(3 * 3600 + 5 * 60 + 9); }, "Next puzzle in 03:05:09",
       "Teka-teki berikutnya 03:05:09"},
      {[](const MultiText& m) { return m.SolutionStep(2, 5); }, "Drag 2 of 5", "Geseran 2 dari 5"},
      {[](const MultiText& m) { return m.DailyStreak(0); }, "New every day", "Baru setiap hari"},
      {[](const MultiText& m) { return m.DailyStreak(1); }, "Streak: 1 day", "Beruntun: 1 hari"},
      {[](const MultiText& m) { return m.DailyStreak(3); }, "Streak: 3 days", "Beruntun: 3 hari"},
  };
  const MultiText& english = StartWithLanguage("en");
  for (const Case& c : cases) EXPECT_EQ(c.text(english), c.english);
  const MultiText& indonesian = StartWithLanguage("id");
  for (const Case& c : cases) EXPECT_EQ(c.text(indonesian), c.indonesian);
}

TEST_F(MultiTextTest, TheLanguageIsReadOnceWhenTheSceneStarts) {
  device_ = HeadlessDevice("device-1", "id");
  Load(R"({"objects": [{"name": "Texts", "components": [{"type": "MultiText"}]}]})");
  // The device already says "id", so this shows that loading alone does not read it.
  EXPECT_EQ(MultiText::lm->Play(), "Play");  // not started yet: English
  Frame();
  EXPECT_EQ(MultiText::lm->Play(), "Bermain");
  device_ = HeadlessDevice("device-1", "en");  // the device changes while the game runs
  // Even a direct second call has no effect: the first reading holds for this instance.
  MultiText::lm->ReadSystemLanguage();
  Frames(2);
  EXPECT_EQ(MultiText::lm->Play(), "Bermain");
}

}  // namespace
}  // namespace tolvar
