/*
 * Checks how a text such as "Calc.Bump" becomes a method call on a behaviour in the scene. The
 * text is split into words, the class and operation are looked up, an instance is chosen, and the
 * arguments are converted to the method's parameter types. The fixture loads two Calc objects
 * whose fields show what ran and where; a refused call must return false and leave a reason in the
 * error text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "scene_harness.h"

namespace tolvar {
namespace {

using ::testing::HasSubstr;

struct Calc : BehaviourOf<Calc> {
  static constexpr std::string_view kClassName = "Calc";
  int number = 0;
  float decimal = 0;
  bool flag = false;
  std::string text;
  // Counts Set and Bump alike, so a refused call can be shown to have run nothing.
  int calls = 0;
  void Set(int n, float d, bool f, const std::string& t) {
    number = n, decimal = d, flag = f, text = t;
    ++calls;
  }
  void Bump() { ++calls; }
  void Fields(FieldTable& f) override { f("calls", calls); }
};

// Its operation is registered but no object carries it, which separates "no instance in the scene"
// from "no such operation".
struct Other : BehaviourOf<Other> {
  static constexpr std::string_view kClassName = "Other";
  void Poke() {}
};

class OperationsTest : public testing::SceneTest {
 protected:
  OperationsTest() {
    types_.Add<Calc>();
    operations_.Add("Set", &Calc::Set);
    operations_.Add("Bump", &Calc::Bump);
    operations_.Add("Poke", &Other::Poke);
    Load(R"({"objects": [
      {"name": "First", "components": [{"type": "Calc"}]},
      {"name": "Second", "components": [{"type": "Calc"}], "children": [{"name": "Inner"}]}]})");
    first = Object("First").Get<Calc>();
    second = Object("Second").Get<Calc>();
  }
  // Clears the error first, so a reason left by an earlier call cannot satisfy a later check.
  bool Call(std::string_view call, GameObject* context = nullptr) {
    error.clear();
    return operations_.Call(*scene_, call, context, error);
  }
  Calc* first = nullptr;
  Calc* second = nullptr;
  std::string error;
};

TEST_F(OperationsTest, ConvertsArgumentsToTheParameterTypes) {
  ASSERT_TRUE(Call(R"(Calc.Set -12 2.5 true "two words \"quoted\"\nand a line")")) << error;
  EXPECT_EQ(first->number, -12);
  EXPECT_FLOAT_EQ(first->decimal, 2.5f);
  EXPECT_TRUE(first->flag);
  EXPECT_EQ(first->text, "two words \"quoted\"\nand a line");
  ASSERT_TRUE(Call(R"(Calc.Set 0 -1e-3 false "")")) << error;
  EXPECT_FLOAT_EQ(first->decimal, -0.001f);
  EXPECT_FALSE(first->flag);
  EXPECT_EQ(first->text, "");
  // The largest 32-bit int still fits. A whole number is accepted for the float, and a text
  // without blanks needs no quotation marks.
  ASSERT_TRUE(Call("Calc.Set 2147483647 7 true bare")) << error;
  EXPECT_EQ(first->number, 2147483647);
  EXPECT_FLOAT_EQ(first->decimal, 7.f);
  EXPECT_EQ(first->text, "bare");
}

TEST_F(OperationsTest, RefusesWhatItCannotRunWithAReasonAndRunsNothing) {
  // The integer cases sit one step outside the 32-bit range, 2147483648 and -2147483649, and must
  // be refused rather than wrapped. Trailing characters, as in 12abc, spoil the whole argument.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Calc.Set 1 2 true", "expects 4 argument(s), got 3"},
      {"Calc.Set 1 2 true a b", "expects 4 argument(s), got 5"},
      {"Calc.Set x 2 true a", "bad argument 'x'"},
      {"Calc.Set 1.5 2 true a", "bad argument '1.5'"},
      {"Calc.Set 12abc 2 true a", "bad argument '12abc'"},
      {"Calc.Set 2147483648 2 true a", "bad argument '2147483648'"},
      {"Calc.Set -2147483649 2 true a", "bad argument '-2147483649'"},
      {"Calc.Set 1 two true a", "bad argument 'two'"},
      {"Calc.Set 1 2 yes a", "bad argument 'yes'"},
      {"Calc.Set 1 2 True a", "bad argument 'True'"},
      {"Calc.Set 1 2 true \"open", "unclosed quotation mark"},
      {"Calc.Nope", "no operation Calc.Nope"},
      {"Bump", "names no class"},
      {"Other.Poke", "no Other in the scene"},
      {"", "empty operation"},
  };
  for (const auto& [call, reason] : cases) {
    SCOPED_TRACE(call);
    EXPECT_FALSE(Call(call));
    EXPECT_THAT(error, HasSubstr(reason));
  }
  EXPECT_EQ(first->calls + second->calls, 0);
}

TEST_F(OperationsTest, RunsOnTheInstanceAroundTheContextFirst) {
  // Inner has no Calc itself, so the call goes to its parent Second, not to First, which would be
  // chosen without a context.
  ASSERT_TRUE(Call("Calc.Bump", &Object("Second/Inner"))) << error;
  EXPECT_EQ(second->calls, 1);
  ASSERT_TRUE(Call("Calc.Bump")) << error;
  EXPECT_EQ(first->calls, 1) << "without a context: the scene's first live instance";
  scene_->Destroy(Object("First"));
  ASSERT_TRUE(Call("Calc.Bump")) << error;
  EXPECT_EQ(second->calls, 2) << "an instance being destroyed is not live";
}

TEST_F(OperationsTest, CallOnRunsTheOperationOfTheGivenBehaviour) {
  EXPECT_TRUE(operations_.CallOn(*second, "Set", {"4", "0.5", "false", "x y"}, error)) << error;
  EXPECT_EQ(second->number, 4);
  EXPECT_EQ(second->text, "x y");
  // Poke exists, but for Other: the lookup goes by the class of the given behaviour.
  EXPECT_FALSE(operations_.CallOn(*second, "Poke", {}, error));
  EXPECT_THAT(error, HasSubstr("no operation Calc.Poke"));
  EXPECT_TRUE(operations_.Has("Calc", "Bump"));
  EXPECT_FALSE(operations_.Has("Calc", "Poke"));
}

TEST(SplitCallWordsTest, SplitsOnBlanksAndKeepsQuotedTexts) {
  // In the raw string "a\\b" has two backslashes, and the escape makes them one. Leading blanks
  // give no word, while "" gives an empty one.
  EXPECT_THAT(SplitCallWords(R"(  A.B  1	"x  y" "" "a\\b" end)"),
              ::testing::ElementsAre("A.B", "1", "x  y", "", "a\\b", "end"));
}

}  // namespace
}  // namespace tolvar
