// The presentation services in the real scene files, wired as the game wires them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/game_app.h"
#include "game/game_manager.h"
#include "platform/components.h"
#include "presentation/bgm_manager.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

class GameSceneTest : public ::testing::Test {
 protected:
  ~GameSceneTest() override {
    app_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }

  GameApp& Open(const std::string& lang) {
    GameOptions options;
    options.dataDir = dataDir_;
    options.lang = lang;
    options.clockStart = 1767225600;
    app_ = std::make_unique<GameApp>(options);
    std::string error;
    EXPECT_TRUE(app_->Open(error)) << error;
    EXPECT_TRUE(app_->LoadScene(error)) << error;
    return *app_;
  }
  std::string Caption(GameObject* panel, const std::string& path) {
    GameObject* object = panel ? panel->Find(path) : nullptr;
    TextLabel* label = object ? object->Get<TextLabel>() : nullptr;
    return label ? label->text : "<no label at " + path + ">";
  }

  const fs::path dataDir_ = fs::temp_directory_path() /
                            ("tolvar-presentation-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<GameApp> app_;
};

TEST_F(GameSceneTest, EveryCaptionIsWrittenInBothLanguages) {
  for (const char* lang : {"en", "id"}) {
    Open(lang);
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
  }
}

TEST_F(GameSceneTest, ThePassChangesOnlyTexts) {
  Open("id");
  GameManager& gm = *GameManager::_instance;
  TextLabel& label = *gm.pauseMenu->Find("bg/Message")->Get<TextLabel>();
  const TextLabel before = label;
  const bool shown = gm.pauseMenu->activeSelf();
  gm.SetMultiLanguageLabel();
  EXPECT_EQ(label.text, "Kamu menekan tombol Jeda!");
  EXPECT_EQ(label.fontSize, before.fontSize);
  EXPECT_EQ(label.color, before.color);
  EXPECT_EQ(gm.pauseMenu->activeSelf(), shown);
}

TEST_F(GameSceneTest, TheBootSceneHandsOverToTheGameInTheFirstFrame) {
  GameApp& app = Open("id");
  // Loaded: every service has registered itself, none has started.
  ASSERT_NE(MultiText::lm, nullptr);
  ASSERT_NE(MessageHandler::_instance, nullptr);
  ASSERT_NE(SoundManager::instance, nullptr);
  ASSERT_NE(BgmManager::_instance, nullptr);
  EXPECT_FALSE(MultiText::lm->started());
  EXPECT_EQ(app.recordingMusic()->track(), "");

  app.Frame(1.f / 30, {});
  EXPECT_TRUE(MultiText::lm->started());
  EXPECT_EQ(MultiText::lm->Play(), "Bermain");
  EXPECT_EQ(app.recordingMusic()->track(), "intro");
  EXPECT_EQ(app.scene().time.frameCount, 1);
  EXPECT_EQ(app.scene().camera.orthographicSize, 5);
}

TEST_F(GameSceneTest, MessagesShowOverTheGame) {
  GameApp& app = Open("en");
  app.Frame(1.f / 30, {});
  MessageHandler::_instance->ShowMessage(MultiText::lm->NotEnoughCoin(), 2, MessageColor::red);
  for (int i = 0; i < 12; ++i) app.Frame(1.f / 30, {});
  const TextLabel& label = *MessageHandler::_instance->messageText->Get<TextLabel>();
  EXPECT_EQ(label.text, "You don't have enough coins");
  EXPECT_EQ(label.color, MessageColor::red);
  EXPECT_TRUE(app.scene().IsDrawn(*MessageHandler::_instance->messageText));
}

}  // namespace
}  // namespace tolvar
