#include <gtest/gtest.h>

#include "platform/sdl/audio_device.h"
#include "platform/sdl/sdl_music.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/synth.h"

namespace tolvar {
namespace {

TEST(SynthTest, EveryCueIsAShortAudibleSoundWithoutClipping) {
  for (const char* cue : {"PlayMoveBlock", "PlayDisable", "PlayTeleport", "PlayButton", "PlayOpenPopup",
                          "PlayClosePopup", "PlayCount3", "PlayCount1", "PlayClear", "PlayFail", "PlayCoin",
                          "PlayStar", "PlayHammer", "PlayClock", "PlaySwap", "PlayMix", "PlayLifeUp", "PlayBuy",
                          "PlayReward", "PlayTick", "SomethingNew"}) {
    const std::vector<float> s = SynthesiseCue(cue, 22050);
    ASSERT_FALSE(s.empty()) << cue;
    EXPECT_LT(s.size(), 22050u * 2) << cue << " is a short cue";
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1f) << cue;
    EXPECT_LE(peak, 1.f) << cue;
  }
  EXPECT_FALSE(IsKnownCue("SomethingNew"));
  EXPECT_EQ(SynthesiseCue("SomethingNew", 22050), SynthesiseCue("AnotherNew", 22050)) << "one default blip";
}

TEST(SynthTest, TheThreeTracksLoopForSeveralSecondsAndOthersAreSilent) {
  for (const char* track : {"main", "ingame", "intro"}) {
    const std::vector<float> s = SynthesiseTrack(track, 22050);
    EXPECT_GT(s.size(), 22050u * 6) << track;
    EXPECT_LT(s.size(), 22050u * 40) << track;
  }
  EXPECT_TRUE(SynthesiseTrack("credits", 22050).empty());
}

// Without a device the players still answer the game: nothing sounds, nothing fails.
TEST(SilentAudioTest, PlayersWorkWithoutADevice) {
  AudioDevice closed;
  SdlSound sound(closed);
  SdlMusic music(closed);
  sound.PlayOneShot("PlayButton");
  music.Play("main");
  EXPECT_EQ(music.track(), "main");
  music.mute = true;
  music.ApplyMute();
  music.Play("ingame");
  EXPECT_EQ(music.track(), "ingame");
}

TEST(WaveFileTest, HeaderDescribesSixteenBitMono) {
  const std::vector<uint8_t> wav = WaveFile(std::vector<float>(100, 0.5f), 22050);
  ASSERT_EQ(wav.size(), 44u + 200u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  EXPECT_EQ(wav[22], 1) << "one channel";
  EXPECT_EQ(wav[24] | wav[25] << 8, 22050);
  EXPECT_EQ(wav[34], 16) << "bits per sample";
  EXPECT_EQ(int16_t(wav[44] | wav[45] << 8), 16384);
}

}  // namespace
}  // namespace tolvar
