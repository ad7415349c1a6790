#include <gtest/gtest.h>

#include <memory>

#include "platform/game_object.h"

namespace tolvar {
namespace {

class FindTest : public ::testing::Test {
 protected:
  FindTest() {
    GameObject& frame = panel.AddChild(std::make_unique<GameObject>("Frame"));
    GameObject& container = frame.AddChild(std::make_unique<GameObject>("Container"));
    restart = &container.AddChild(std::make_unique<GameObject>("RestartGame"));
    spaced = &container.AddChild(std::make_unique<GameObject>("Small bg"));
    // A grandchild with a name a direct child also has: must not be reached in one step.
    deepTitle = &container.AddChild(std::make_unique<GameObject>("Title"));
  }
  GameObject panel{"Panel"};
  GameObject* restart = nullptr;
  GameObject* spaced = nullptr;
  GameObject* deepTitle = nullptr;
};

TEST_F(FindTest, ResolvesOneDirectChildPerSegment) {
  EXPECT_EQ(panel.Find("Frame/Container/RestartGame"), restart);
  EXPECT_EQ(panel.Find("Frame/Container/Small bg"), spaced);
  EXPECT_EQ(panel.Find("Frame")->Find("Container/Title"), deepTitle);
  EXPECT_EQ(restart->Path(), "/Panel/Frame/Container/RestartGame");
}

TEST_F(FindTest, EmptyPathIsTheObjectItself) { EXPECT_EQ(panel.Find(""), &panel); }

TEST_F(FindTest, MissesWhatIsNotThereExactly) {
  for (const char* path : {"Title",                        // a grandchild is not a child
                           "Container/RestartGame",        // skipping a level
                           "Frame/Container/restartgame",  // names are case-sensitive
                           "Frame/Container/RestartGame ", "Frame/Container/Restart",
                           "Frame/Missing/RestartGame", "Frame/Container/RestartGame/Deeper",
                           "/Frame", "Frame//Container"})
    EXPECT_EQ(panel.Find(path), nullptr) << path;
}

TEST_F(FindTest, FindsTheFirstOfChildrenWithTheSameName) {
  GameObject& container = *panel.Find("Frame/Container");
  GameObject& twin = container.AddChild(std::make_unique<GameObject>("RestartGame"));
  EXPECT_EQ(panel.Find("Frame/Container/RestartGame"), restart);
  restart->SetParent(panel);  // moved away: the twin is now the one found
  EXPECT_EQ(panel.Find("Frame/Container/RestartGame"), &twin);
  EXPECT_EQ(panel.Find("RestartGame"), restart);
}

}  // namespace
}  // namespace tolvar
