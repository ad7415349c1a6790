// One version per build: the embedded backend announces the very version the game is, so
// a release never meets its own backend with the update dialog.
#include <gtest/gtest.h>

#include <string>

#include "game/game_manager.h"
#include "records/entity_json.h"
#include "support/game_harness.h"

namespace tolvar {
namespace {

using BuildVersion = testing::GameHarness;

TEST_F(BuildVersion, TheEmbeddedBackendAnnouncesTheGamesOwnVersion) {
  OpenAndLoad(Options());
  ASSERT_FALSE(HasFatalFailure());
  const Entity::ServiceInfo key = GameManager::GetServiceInfo();
  std::string announced = "<no answer>";
  app_->cloud().GetItem(key.uid, key.ctg, [&](const CloudAnswer& answer) {
    const auto info = FromJson<Entity::ServiceInfo>(answer.body);
    if (info.value) announced = info.value->version;
  });
  ASSERT_TRUE(RunUntil([&] { return announced != "<no answer>"; }));
  EXPECT_EQ(std::stof(announced), GameManager::VERSION_CODE) << "announced " << announced;

  ASSERT_TRUE(RunUntilMenu());
  EXPECT_FALSE(gm().updateUi->activeSelf());
}

}  // namespace
}  // namespace tolvar
