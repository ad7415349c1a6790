/*
 * Checks scene loading from both sides: one document that binds each kind of field, and a table of
 * broken documents that must each throw a SceneError whose single line says where and what. Holder
 * stands in for a game controller, with fields, one declared child path and one operation, and the
 * fixture registers it before any Load. WithHolder and Clicking wrap a fragment in a complete
 * document, so a case shows little more than its fault. The last test turns to lookups made after
 * loading.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "scene_harness.h"

namespace tolvar {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A controller with the kinds of fields a scene binds, and child paths it looks up.
struct Holder : BehaviourOf<Holder> {
  // Documents use this name as the component type, and button calls use it as the prefix, as in
  // "Holder.Open 2".
  static constexpr std::string_view kClassName = "Holder";
  GameObject* panel = nullptr;
  GameObject* self = nullptr;
  std::vector<GameObject*> badges;
  Template cell;
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string title;
  Color tint;
  Vec3 offset;
  std::vector<int> thresholds;
  // The strings are the keys a document may use. Any other key fails the load, as the "cont" case
  // shows, and a key left out leaves the field as initialised, so panel stays null.
  void Fields(FieldTable& f) override {
    f("panel", panel);
    f("self", self);
    f("badges", badges);
    f("cell", cell);
    f("count", count);
    f("speed", speed);
    f("flag", flag);
    f("title", title);
    f("tint", tint);
    f("offset", offset);
    f("thresholds", thresholds);
  }
  // Demands Frame/Title under whatever panel points to. Every Holder therefore needs a panel with
  // that child, templates included, or the load fails before the fault a case is about can be
  // seen.
  std::vector<ChildPath> ChildPaths() const override { return {{"panel", "Frame/Title"}}; }
  // The single int parameter is what the button cases rely on: no argument is one too few, and
  // "two" does not convert.
  void Open(int page) { count = page; }
};

class SceneValidationTest : public testing::SceneTest {
 protected:
  SceneValidationTest() {
    types_.Add<Holder>();
    operations_.Add("Open", &Holder::Open);
  }
};

// The smallest tree that satisfies Holder's child path.
constexpr const char* kPanel = R"({"name": "Panel", "children": [{"name": "Frame", "children": [{"name": "Title"}]}]})";

// holderProps lands right after the panel property, so it must be empty or begin with a comma, as
// in `, "count": "three"`. templates must be a whole JSON object. Ctl gets a child Badge for
// relative paths to find.
std::string WithHolder(const std::string& holderProps, const std::string& templates = "{}") {
  return std::string(R"({"objects": [)") + kPanel + R"(, {"name": "Ctl", "components": [{"type": "Holder", "panel": "/Panel")" +
         holderProps + R"(}], "children": [{"name": "Badge"}]}], "templates": )" + templates + "}";
}

TEST_F(SceneValidationTest, BindsEveryKindOfField) {
  Load(R"({"objects": [)" + std::string(kPanel) + R"(, {"name": "Ctl", "components": [{"type": "Holder",
       "panel": "/Panel", "self": ".", "badges": ["Badge", "/Panel/Frame", ""], "cell": "@Cell", "count": 3,
       "speed": 1.5, "flag": true, "title": "Stage \"1\"\n", "tint": "#ff000080", "offset": [1, 2],
       "thresholds": [12, 20]}], "children": [{"name": "Badge"}]}],
     "templates": {"Cell": {"name": "Cell", "components": [{"type": "Holder", "panel": "/Panel"}]}}})");
  const Holder& h = *scene_->FindBehaviour<Holder>();
  EXPECT_EQ(h.panel, &Object("Panel"));
  EXPECT_EQ(h.self, &Object("Ctl"));
  // "Badge" is looked up from Ctl, a leading slash starts at the scene root, and an empty path
  // gives a null entry that keeps its place in the list.
  EXPECT_THAT(h.badges, ::testing::ElementsAre(&Object("Ctl/Badge"), &Object("Panel/Frame"), nullptr));
  EXPECT_EQ(h.cell.name, "Cell");
  EXPECT_EQ(h.count, 3);
  EXPECT_FLOAT_EQ(h.speed, 1.5f);
  EXPECT_TRUE(h.flag);
  EXPECT_EQ(h.title, "Stage \"1\"\n");
  // The last two hex digits are alpha: 80 is 128 of 255.
  EXPECT_EQ(h.tint, (Color{1, 0, 0, 128 / 255.f}));
  // Two numbers are enough for an offset; z stays 0.
  EXPECT_EQ(h.offset, (Vec3{1, 2, 0}));
  EXPECT_THAT(h.thresholds, ::testing::ElementsAre(12, 20));
  // The template builds again, bound, every time it is used.
  GameObject& made = scene_->Instantiate(h.cell, Object("Ctl"));
  // The template's path is absolute, so the copy under Ctl binds to the scene's own Panel.
  EXPECT_EQ(made.Get<Holder>()->panel, &Object("Panel"));
}

struct BadScene {
  const char* what;
  std::string document;
  std::vector<std::string> mentions;  // each in the one-line message
};

// call goes inside a JSON string as it stands, so it must hold no quotes or backslashes.
std::string Clicking(const std::string& call) {
  return R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": [")" + call + R"("]}]}]})";
}

TEST_F(SceneValidationTest, NamesTheFirstProblemInOneLine) {
  // The child path cases write out their own documents because kPanel always has Frame/Title.
  // Nothing instantiates the templates in the "not yet used" cases, so those errors must come from
  // the load itself.
  const std::vector<BadScene> cases = {
      {"missing path", WithHolder(R"(, "self": "/Panel/Frame/Missing")"),
       {"test.json", "Ctl[Holder].self", "no object at '/Panel/Frame/Missing'"}},
      {"missing relative path", WithHolder(R"(, "badges": ["Badge", "Nope"])"), {"Ctl[Holder].badges", "'Nope'"}},
      {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Blokc"}]}]})",
       {"/A", "unknown component type 'Blokc'"}},
      {"component that is no description", R"({"objects": [{"name": "A", "components": ["Text"]}]})",
       {"/A", "expected a component description", "\"Text\""}},
      {"unknown built-in property", R"({"objects": [{"name": "A", "components": [{"type": "Text", "colour": "#fff"}]}]})",
       {"A[Text].colour", "unknown property of Text"}},
      {"unknown object property", R"({"objects": [{"name": "A", "postion": [1, 2]}]})", {"A.postion", "unknown object property"}},
      {"unknown behaviour field", WithHolder(R"(, "cont": 3)"), {"Ctl[Holder].cont", "no such field of Holder"}},
      {"wrong value type", WithHolder(R"(, "count": "three")"), {"Ctl[Holder].count", "expected a number"}},
      {"bad colour", WithHolder(R"(, "tint": "red")"), {"Ctl[Holder].tint", "colour"}},
      {"missing template", WithHolder(R"(, "cell": "@Nope")"), {"Ctl[Holder].cell", "no template @Nope"}},
      {"missing child path", R"({"objects": [{"name": "Panel", "children": [{"name": "Frame"}]},
         {"name": "Ctl", "components": [{"type": "Holder", "panel": "/Panel"}]}]})",
       {"Ctl[Holder].panel", "missing child 'Frame/Title' under /Panel"}},
      {"child path under an unset field", R"({"objects": [{"name": "Ctl", "components": [{"type": "Holder"}]}]})",
       {"Ctl[Holder].panel", "is not set", "'Frame/Title'"}},
      {"broken template not yet used", WithHolder("", R"({"Cell": {"name": "Cell", "components": [{"type": "Holder", "panel": "/Panel/Gone"}]}})"),
       {"template @Cell", "no object at '/Panel/Gone'"}},
      {"button naming no operation", Clicking("Holder.Opne 2"), {"B[Button].onClick", "'Holder.Opne 2'", "no operation Holder.Opne"}},
      {"button naming no class", Clicking("Open 2"), {"B[Button].onClick", "names no class"}},
      {"button short of an argument", Clicking("Holder.Open"), {"B[Button].onClick", "expects 1 argument(s), got 0"}},
      {"button with a wrong argument", Clicking("Holder.Open two"), {"B[Button].onClick", "bad argument 'two'"}},
      {"button in a template not yet used",
       R"({"templates": {"Tab": {"name": "Tab", "components": [{"type": "Button", "onClick": ["Holder.Shut"]}]}}})",
       {"template @Tab", "no operation Holder.Shut"}},
  };
  for (const BadScene& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Each Load replaces the scene, so nothing half loaded carries over into the next case.
      Load(c.document);
      // Reached only if Load did not throw. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      const std::string message = e.what();
      EXPECT_THAT(message, Not(HasSubstr("\n")));
      for (const std::string& part : c.mentions) EXPECT_THAT(message, HasSubstr(part));
    }
  }
}

TEST_F(SceneValidationTest, ALookupReachesOnlyAChildTheCheckListed) {
  Load(WithHolder(""));
  Holder& holder = *scene_->FindBehaviour<Holder>();
  EXPECT_EQ(&holder.ChildAt({"panel", "Frame/Title"}), &Object("Panel/Frame/Title"));
  // Frame does exist under the panel, but ChildPaths lists only Frame/Title, and the lookup goes
  // by that list.
  EXPECT_THROW(holder.ChildAt({"panel", "Frame"}), std::logic_error) << "the scene check never saw it";
  scene_->Destroy(Object("Panel/Frame/Title"));
  // A step after Destroy, so the lookup is made once the removal has been carried out.
  Frame();
  EXPECT_THROW(holder.ChildAt({"panel", "Frame/Title"}), std::logic_error) << "gone since the check";
}

}  // namespace
}  // namespace tolvar
