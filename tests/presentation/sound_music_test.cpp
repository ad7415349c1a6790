/*
 * Checks sound effects, background music and their stored mute switches by loading a small scene
 * with one SoundManager and one BgmManager, then reading back what reached the fixture's sound_,
 * music_ and settings_. Tests reach the components either by a text call such as
 * "SoundManager.SwitchSound" or directly through the static instance pointers. Stored switches
 * have to be written before Start(), because the mute flags are expected to follow them as soon as
 * the scene has started.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/synth.h"
#include "presentation/bgm_manager.h"
#include "presentation/sound_manager.h"
#include "presentation_scene.h"

namespace tolvar {
namespace {

using ::testing::ElementsAre;

constexpr const char* kAudioScene = R"({"objects": [
  {"name": "SoundManager", "components": [{"type": "SoundManager"}]},
  {"name": "BgmManager", "components": [{"type": "BgmManager", "playOnStart": "intro"}]}]})";

class SoundMusicTest : public testing::PresentationScene {
 protected:
  // Results of start-up, such as the "intro" track, are checked only after this frame has run.
  void Start() {
    Load(kAudioScene);
    Frame();
  }
};

// Each cue the game plays has a sound made for it, not the default blip of an unknown name.
TEST_F(SoundMusicTest, EveryCueHasItsOwnSound) {
  Start();
  for (const char* cue : {"PlayButton", "PlayClock", "PlayClosePopup", "PlayCount1", "PlayCount2", "PlayCount3",
                          "PlayGetCoin", "PlayGetLife", "PlayGetStar", "PlayHammer", "PlayMoveBlock", "PlayNextStage",
                          "PlayOpenChest", "PlayOpenPopup", "PlayStageClear", "PlayStageFailed", "PlaySwap",
                          "PlayTeleport", "PlayDisable", "PlayStar", "PlayBestDrags"}) {
    // Emptied for each cue, so that ElementsAre proves this one call played exactly one sound.
    sound_.played.clear();
    Call(std::string("SoundManager.") + cue);
    ASSERT_THAT(sound_.played, ElementsAre(cue));
    EXPECT_TRUE(IsKnownCue(cue)) << cue;
  }
}

TEST_F(SoundMusicTest, AFreshInstallPlaysEffectsAndMusic) {
  Start();
  EXPECT_FALSE(sound_.mute);
  EXPECT_FALSE(music_.mute);
  EXPECT_EQ(music_.track(), "intro");
}

TEST_F(SoundMusicTest, StoredSwitchesApplyWhenTheSceneStarts) {
  settings_.SetInt("SOUND", 5);  // written by anything else: still muted
  settings_.SetInt("MUSIC", 1);
  Start();
  EXPECT_TRUE(sound_.mute);
  EXPECT_TRUE(music_.mute);
}

TEST_F(SoundMusicTest, SwitchingTwiceRestoresAudible) {
  Start();
  Call("SoundManager.SwitchSound");
  Call("BgmManager.SwitchSound");
  // The default of -1 is neither switch value, so a key that was never written fails here instead
  // of passing as 0 or 1.
  EXPECT_EQ(settings_.GetInt("SOUND", -1), 1);
  EXPECT_EQ(settings_.GetInt("MUSIC", -1), 1);
  EXPECT_TRUE(sound_.mute);
  EXPECT_TRUE(music_.mute);
  Call("SoundManager.SwitchSound");
  Call("BgmManager.SwitchSound");
  EXPECT_EQ(settings_.GetInt("SOUND", -1), 0);
  EXPECT_EQ(settings_.GetInt("MUSIC", -1), 0);
  EXPECT_FALSE(sound_.mute);
  EXPECT_FALSE(music_.mute);
}

TEST_F(SoundMusicTest, SwitchingFromAForeignValueUnmutes) {
  settings_.SetInt("SOUND", 5);
  Start();
  // 5 counts as muted, so one switch leads to 0, not to 1 or 6.
  SoundManager::instance->SwitchSound();
  EXPECT_EQ(settings_.GetInt("SOUND", -1), 0);
  EXPECT_FALSE(sound_.mute);
}

TEST_F(SoundMusicTest, CuesPlayUnderTheirOwnNamesAndOverlap) {
  Start();
  SoundManager::instance->PlayMoveBlock();
  SoundManager::instance->PlayMoveBlock();
  Call("SoundManager.PlayDisable");
  SoundManager::instance->PlayCount3();
  SoundManager::instance->PlayStar();
  EXPECT_THAT(sound_.played, ElementsAre("PlayMoveBlock", "PlayMoveBlock", "PlayDisable", "PlayCount3", "PlayStar"));
}

TEST_F(SoundMusicTest, TheFirstSoundServiceStaysRegistered) {
  Load(R"({"objects": [{"name": "First", "components": [{"type": "SoundManager"}]},
                       {"name": "Second", "components": [{"type": "SoundManager"}]}]})");
  EXPECT_EQ(SoundManager::instance, scene_->root().Find("First")->Get<SoundManager>());
}

TEST_F(SoundMusicTest, ChangeBgmSelectsOrRestarts) {
  Start();
  struct Step {
    const char* request;
    const char* track;
  };
  // The steps build on each other: "credits" and the empty name are unknown and keep "ingame" from
  // the step before, yet still add one to plays.
  for (Step s : {Step{"main", "main"}, {"main", "main"}, {"ingame", "ingame"}, {"credits", "ingame"},
                 {"", "ingame"}, {"intro", "intro"}}) {
    const int plays = music_.plays;
    BgmManager::_instance->ChangeBgm(s.request);
    EXPECT_EQ(music_.track(), s.track) << "'" << s.request << "'";
    EXPECT_EQ(music_.plays, plays + 1) << "'" << s.request << "' starts the track from its beginning";
  }
}

TEST_F(SoundMusicTest, ChangeBgmComesThroughTheOperationRegistry) {
  Start();
  // The text after the space is handed over as the method's argument.
  Call("BgmManager.ChangeBgm ingame");
  EXPECT_EQ(music_.track(), "ingame");
}

}  // namespace
}  // namespace tolvar
