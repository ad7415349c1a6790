// The presentation services in the real scene files, wired as the game wires them.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "board/all_levels.h"
#include "game/game_manager.h"
#include "platform/components.h"
#include "presentation/bgm_manager.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "support/game_harness.h"

namespace tolvar {
namespace {

class GameSceneTest : public testing::GameHarness {
 protected:
  // The language has to be in the options before the app opens. No frame is stepped here, so a
  // test can still look at the state between loading and the first start.
  GameApp& OpenIn(const std::string& lang) {
    GameOptions options = Options();
    options.lang = lang;
    OpenAndLoad(options);
    return *app_;
  }
  // A missing panel, object or label gives a marker that names the path, so a wrong path fails
  // with a readable text instead of a null dereference. A label that exists but is blank still
  // gives an empty string.
  std::string Caption(GameObject* panel, const std::string& path) {
    GameObject* object = panel ? panel->Find(path) : nullptr;
    TextLabel* label = object ? object->Get<TextLabel>() : nullptr;
    return label ? label->text : "<no label at " + path + ">";
  }
};

TEST_F(GameSceneTest, EveryCaptionIsWrittenInBothLanguages) {
  for (const char* lang : {"en", "id"}) {
    OpenIn(lang);
    GameManager& gm = *GameManager::_instance;
    // Before any scene start: the pass reads the language itself.
    gm.SetMultiLanguageLabel();
    std::vector<std::string> seen;
    for (const Behaviour::ChildPath& p : GameManager::MultiLanguageLabelPaths()) {
      FieldTable fields;
      gm.Fields(fields);
      GameObject* panel = *std::get<GameObject**>(fields.Find(p.field)->ref);
      const std::string text = Caption(panel, p.path);
      EXPECT_FALSE(text.empty()) << lang << ": " << p.field << "/" << p.path;
      EXPECT_EQ(text.find("<no label"), std::string::npos) << lang << ": " << p.field << "/" << p.path;
    }
    const bool id = std::string(lang) == "id";
    EXPECT_EQ(Caption(gm.rankingUi, "Area/Container/StartWithAdBtn/Text"), id ? "Bermain+20detik" : "Play+20sec");
    EXPECT_EQ(Caption(gm.rankingUi, "Area/Container/StartBtn/Text"), id ? "Bermain" : "Play");
    EXPECT_EQ(Caption(gm.failedPanel, "Frame/Title/Text"), id ? "Gagal" : "Failed");
    EXPECT_EQ(Caption(gm.menuUi, "GameObject/Main/PlayButton/Text"), id ? "Ketuk untuk bermain" : "Tap to play");
    EXPECT_EQ(Caption(gm.exitPopupUi, "Frame/BtnOk/Text"), id ? "Keluar?" : "Quit");
    for (const char* toggle : {"ToggleMusic", "ToggleSound"}) {
      const std::string base = std::string("GameObject/Panel/Small bg/") + toggle;
      EXPECT_EQ(Caption(gm.settingUi, base + "/ToggleBgON/ON"), id ? "HIDUP" : "ON");
      EXPECT_EQ(Caption(gm.settingUi, base + "/ToggleBgOFF/OFF"), id ? "MATI" : "OFF");
    }
    for (const char* item : {"Hammer", "Clock", "Switch", "Mix"})
      EXPECT_EQ(Caption(gm.boosterShop, std::string("GameObject/Panel/") + item + "/BuyButton/Text"),
                id ? "Beli Item" : "Buy Item");
    EXPECT_EQ(Caption(gm.boosterShop, "GameObject/Panel/Switch/desc"),
              id ? "Pilih 2 blok untuk ditukar posisi" : "Choose 2 blocks to swap their positions");
    // Level selection's pages have their titles in the language played, the last one too.
    AllLevels& levels = *AllLevels::_instance;
    ASSERT_EQ(levels.levelGroups.size(), static_cast<size_t>(levels.maxPageNum));
    EXPECT_EQ(levels.levelGroups.front().title, id ? "Langkah Pertama" : "First Steps");
    EXPECT_EQ(levels.levelGroups.back().title, id ? "Babak Pamungkas" : "Grand Finale");
    levels.SetLevelGroup(1);
    EXPECT_EQ(levels.groupTitleLabel->Get<TextLabel>()->text, id ? "Pemanasan" : "Warm Up");
  }
}

TEST_F(GameSceneTest, ThePassChangesOnlyTexts) {
  OpenIn("id");
  GameManager& gm = *GameManager::_instance;
  TextLabel& label = *gm.pauseMenu->Find("bg/Message")->Get<TextLabel>();
  // A copy, not a reference: the pass writes to this same label, and the old size and colour must
  // outlast it.
  const TextLabel before = label;
  const bool shown = gm.pauseMenu->activeSelf();
  gm.SetMultiLanguageLabel();
  EXPECT_EQ(label.text, "Kamu menekan tombol Jeda!");
  EXPECT_EQ(label.fontSize, before.fontSize);
  EXPECT_EQ(label.color, before.color);
  EXPECT_EQ(gm.pauseMenu->activeSelf(), shown);
}

TEST_F(GameSceneTest, TheBootSceneHandsOverToTheGameInTheFirstFrame) {
  GameApp& app = OpenIn("id");
  // Loaded: every service has registered itself, none has started.
  ASSERT_NE(MultiText::lm, nullptr);
  ASSERT_NE(MessageHandler::_instance, nullptr);
  ASSERT_NE(SoundManager::instance, nullptr);
  ASSERT_NE(BgmManager::_instance, nullptr);
  EXPECT_FALSE(MultiText::lm->started());
  // No track is playing yet; the intro begins with the first frame below.
  EXPECT_EQ(app.recordingMusic()->track(), "");

  Frames();
  EXPECT_TRUE(MultiText::lm->started());
  EXPECT_EQ(MultiText::lm->Play(), "Bermain");
  EXPECT_EQ(app.recordingMusic()->track(), "intro");
  // A count of 1 shows that the hand-over, the start of the services and the intro track all fit
  // into a single frame.
  EXPECT_EQ(app.scene().time.frameCount, 1);
  EXPECT_EQ(app.scene().camera.orthographicSize, 5);
}

TEST_F(GameSceneTest, MessagesShowOverTheGame) {
  GameApp& app = OpenIn("en");
  Frames();
  MessageHandler::_instance->ShowMessage(MultiText::lm->NotEnoughCoin(), 2, MessageColor::red);
  Frames(12);
  const TextLabel& label = *MessageHandler::_instance->messageText->Get<TextLabel>();
  EXPECT_EQ(label.text, "You don't have enough coins");
  // The comparison takes in alpha, so the fade-in must also have finished within the twelve
  // frames.
  EXPECT_EQ(label.color, MessageColor::red);
  EXPECT_TRUE(app.scene().IsDrawn(*MessageHandler::_instance->messageText));
}

}  // namespace
}  // namespace tolvar
