/*
 * Follows sound from synthesis through mixing to an SDL device. Synthesis is checked on the float
 * samples it returns, and the mixer by calling Fill on small buffers whose sums can be worked out
 * by hand, with no device involved. The players are run once on a device that was never opened and
 * once, for a cue, on a real one that writes to a file. That last test changes SDL's audio driver
 * for the whole process and leaves the dummy driver selected.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/sdl/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixed_music.h"
#include "platform/audio/mixed_sound.h"
#include "platform/audio/synth.h"

namespace tolvar {
namespace {

TEST(SynthTest, EveryCueIsAShortAudibleSoundWithoutClipping) {
  for (const char* cue : {"PlayMoveBlock", "PlayDisable", "PlayTeleport", "PlayButton", "PlayOpenPopup",
                          "PlayClosePopup", "PlayCount3", "PlayCount2", "PlayCount1", "PlayStageClear",
                          "PlayStageFailed", "PlayGetCoin", "PlayStar", "PlayHammer", "PlayClock", "PlaySwap",
                          "PlayGetLife", "PlayGetStar", "PlayOpenChest", "PlayNextStage", "PlayBestDrags",
                          "SomethingNew"}) {
    // At 22050 samples a second the limit below is 44100 samples, two seconds. The unknown name in
    // the list has to meet the same bounds as the others.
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
  // Unlike an unknown cue, which gets the default blip, an unknown track gives no samples.
  EXPECT_TRUE(SynthesiseTrack("credits", 22050).empty());
}

// Without a device the players still answer the game: nothing sounds, nothing fails.
TEST(SilentAudioTest, PlayersWorkWithoutADevice) {
  AudioDevice closed;
  MixedSound sound(closed);
  MixedMusic music(closed);
  sound.PlayOneShot("PlayButton");
  music.Play("main");
  EXPECT_EQ(music.track(), "main");
  music.mute = true;
  music.ApplyMute();
  music.Play("ingame");
  // The track name follows Play even while muted and without a device.
  EXPECT_EQ(music.track(), "ingame");
}

// With every sample equal, each output value shows directly which sounds were added at that
// position.
Mixer::Samples Constant(int16_t value, std::size_t count) {
  return std::make_shared<const std::vector<int16_t>>(count, value);
}

TEST(MixerTest, CuesAddOverTheScaledTuneAndClipInsteadOfWrapping) {
  Mixer mixer;
  mixer.Loop(Constant(1000, 3), 0.5f);
  mixer.PlayCue(Constant(20000, 2));
  mixer.PlayCue(Constant(20000, 4));
  int16_t out[5];
  mixer.Fill(out, 5);
  // 500 + 20000 + 20000 clips; then one cue has ended; then only the tune.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], 32767);
  EXPECT_EQ(out[2], 20500);
  // The tune has only three samples, so this fourth one already comes from its second pass.
  EXPECT_EQ(out[3], 20500);
  EXPECT_EQ(out[4], 500);
}

TEST(MixerTest, TheTuneLoopsAcrossBuffersAndFollowsItsVolume) {
  Mixer mixer;
  auto tune = std::make_shared<const std::vector<int16_t>>(std::vector<int16_t>{100, 200, 300});
  mixer.Loop(tune, 1);
  int16_t out[4];
  mixer.Fill(out, 2);
  // The second call has to resume at 300 and then wrap to 100; restarting the tune with each
  // buffer would give 100, 200 again.
  mixer.Fill(out + 2, 2);
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{100, 200, 300, 100}));
  mixer.SetLoopVolume(0);
  mixer.Fill(out, 4);
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), std::vector<int16_t>(4, 0));
  mixer.Loop(nullptr, 1);
  // The division is done in int before the value is narrowed, so -20000 arrives intact although
  // -40000 would not fit 16 bits.
  mixer.PlayCue(Constant(-40000 / 2, 1));
  mixer.Fill(out, 2);
  EXPECT_EQ(out[0], -20000);
  EXPECT_EQ(out[1], 0) << "no tune, the cue ended";
}

TEST(MixerTest, ACueBeyondTheVoicesIsNotHeardAndEndedOnesMakeRoom) {
  Mixer mixer;
  // Each cue is one sample of value 1, so the sum counts the voices heard: one more is played than
  // fits, and the result stays at MAX_CUES.
  for (std::size_t i = 0; i < Mixer::MAX_CUES + 1; ++i) mixer.PlayCue(Constant(1, 1));
  int16_t out[1];
  mixer.Fill(out, 1);
  EXPECT_EQ(out[0], static_cast<int16_t>(Mixer::MAX_CUES));
  mixer.PlayCue(Constant(7, 1));
  mixer.Fill(out, 1);
  EXPECT_EQ(out[0], 7);
}

// The whole path through a real SDL device: SDL's disk driver writes what it would play.
TEST(AudioDeviceTest, ACuePlayedReachesTheDevice) {
  const auto file = std::filesystem::temp_directory_path() / ("tolvar-audio-" + std::to_string(::getpid()) + ".raw");
  const bool wasInit = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  // SDL picks its driver when the audio subsystem starts, so a running one must be shut down
  // before the variables below can take effect.
  if (wasInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    AudioDevice device;
    ASSERT_TRUE(device.Open()) << SDL_GetError();
    MixedSound sound(device);
    sound.PlayOneShot("PlayStageClear");
    // Playback runs in real time on SDL's own thread; without the wait the device could close
    // before the cue was written.
    SDL_Delay(400);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  ASSERT_GT(bytes.size(), 1000u);
  // Silence is written as zero bytes, so the file's size shows only that the device ran, and a
  // non-zero byte shows that the cue got there.
  EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; })) << "the cue was heard";
}

}  // namespace
}  // namespace tolvar
