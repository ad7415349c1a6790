// The kept list of made and opened stages: newest first, one entry a code, bounded, and an
// unreadable list reads as empty with one line rather than stopping the game.
#include "maker/shared_stages.h"

#include <gtest/gtest.h>

#include "platform/headless_services.h"

namespace tolvar {
namespace {

TEST(SharedStages, TheNewestComesFirstAndACodeIsKeptOnce) {
  MemorySettingsStore store;
  SharedStages kept(store);
  kept.Keep({"AAAAA", true});
  kept.Keep({"BBBBB", false});
  kept.Keep({"AAAAA", true, true, 9.5f, 4});
  const std::vector<KeptStage> list = kept.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (KeptStage{"AAAAA", true, true, 9.5f, 4}));
  EXPECT_EQ(list[1].code, "BBBBB");
  kept.Delete("AAAAA");
  EXPECT_EQ(kept.List().size(), 1u);
  EXPECT_FALSE(kept.Find("AAAAA"));
  for (int k = 0; k < static_cast<int>(SharedStages::kMostKept) + 5; ++k) kept.Keep({"C" + std::to_string(k)});
  EXPECT_EQ(kept.List().size(), SharedStages::kMostKept);
  EXPECT_EQ(kept.List().front().code, "C" + std::to_string(SharedStages::kMostKept + 4));
}

TEST(SharedStages, AnUnreadableListReadsAsEmptyWithOneLine) {
  for (const char* text : {"{", "{\"code\": 1}", "[{\"made\": true}]", "[{\"code\": \"A\", \"time\": \"slow\"}]"}) {
    MemorySettingsStore store;
    store.SetString("stages", text);
    std::vector<std::string> lines;
    EXPECT_TRUE(SharedStages(store).List([&](const std::string& line) { lines.push_back(line); }).empty()) << text;
    EXPECT_EQ(lines.size(), 1u) << text;
    SharedStages(store).Keep({"AAAAA"});  // starts afresh
    EXPECT_EQ(SharedStages(store).List().size(), 1u) << text;
  }
}

}  // namespace
}  // namespace tolvar
