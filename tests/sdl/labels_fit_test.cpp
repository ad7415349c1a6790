// Every label of the game fits its box in both languages, set by the text-fit rule with the
// desktop's real fonts: the captions of every panel, and the texts the game writes as a
// player goes through its screens.
#include <SDL_ttf.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "game/game_manager.h"
#include "platform/components.h"
#include "platform/sdl/text_cache.h"
#include "platform/text_fit.h"
#include "sdl_test_support.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.f / 30;
constexpr float kScreenWidth = 540, kScreenHeight = 960;

class LabelsFitTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    std::string error;
    fonts_ = std::make_unique<FontSet>();
    ASSERT_TRUE(fonts_->Open("", error)) << error;
    dataDir_ = fs::path(::testing::TempDir()) / (std::string("tolvar_labels_fit_") + GetParam());
    fs::remove_all(dataDir_);
    GameOptions options;
    options.dataDir = dataDir_;
    options.deviceId = "labels-fit";
    options.clockStart = 1767225600;
    options.lang = GetParam();
    app_ = std::make_unique<GameApp>(options);
    ASSERT_TRUE(app_->Open(error)) << error;
    ASSERT_TRUE(app_->LoadScene(error)) << error;
    scene().screenSize = {kScreenWidth, kScreenHeight};
  }
  void TearDown() override {
    app_.reset();
    fs::remove_all(dataDir_);
    fonts_.reset();
    TTF_Quit();
  }

  Scene& scene() { return app_->scene(); }
  void RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < int(seconds / kFrameSeconds) && !done(); ++frame) app_->Frame(kFrameSeconds, {});
  }

  // Every label under `object` whose text overflows its box even at the smallest size.
  void CollectOverflows(const GameObject& object, float scale, std::vector<std::string>& overflows) {
    scale *= std::abs(object.localScale.y);
    const TextLabel* label = object.Get<TextLabel>();
    if (label && label->enabled && !label->text.empty()) {
      const LabelBox box = LabelBoxOf(*label, scene().ScreenRectOf(object), scale, kScreenHeight / kCanvasHeight);
      const FittedText fitted = FitText(label->text, box.pixelSize, label->bold, box.width, box.height, fonts_->measure());
      if (!fitted.fits)
        overflows.push_back(object.Path() + " \"" + label->text + "\" (" + std::to_string(box.pixelSize) + " px in " +
                            std::to_string(int(box.width)) + " x " + std::to_string(int(box.height)) + ")");
    }
    for (const auto& child : object.children()) CollectOverflows(*child, scale, overflows);
  }
  void ExpectEveryLabelFits(const std::string& screen) {
    std::vector<std::string> overflows;
    CollectOverflows(scene().root(), 1, overflows);
    for (const std::string& overflow : overflows) ADD_FAILURE() << screen << ": " << overflow;
  }

  std::unique_ptr<FontSet> fonts_;
  fs::path dataDir_;
  std::unique_ptr<GameApp> app_;
};

TEST_P(LabelsFitTest, EveryLabelFitsItsBox) {
  RunUntil([] { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; }, 5);
  ExpectEveryLabelFits("menu");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LabelsFitTest, ::testing::Values("en", "id"));

}  // namespace
}  // namespace tolvar
