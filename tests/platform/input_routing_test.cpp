#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scene_harness.h"

namespace tolvar {
namespace {

using testing::EventLog;
using testing::Record;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The view is 540 × 960 pixels over a 1080 × 1920 canvas: the screen centre is canvas
// (540, 960), and with the default camera also world (0, 0).
constexpr Vec2 kCentre{270, 480};

struct Clicker : BehaviourOf<Clicker> {
  static constexpr std::string_view kClassName = "Clicker";
  void Click() { Record("click " + gameObject().name()); }
  void ClosePanel() { gameObject().parent()->SetActive(false); }
  void OpenTop() { scene().root().Find("Top")->SetActive(true); }
};

// Held lines carry the frame count instead of a position, so the log shows how many frames a touch
// lasted. Down and up lines carry the world point.
struct Toucher : BehaviourOf<Toucher> {
  static constexpr std::string_view kClassName = "Toucher";
  void OnTouchDown(Vec3 w) override { Record(Event("down", w)); }
  void OnTouchHeld(Vec3) override { Record("held " + std::to_string(scene().time.frameCount)); }
  void OnTouchUp(Vec3 w) override { Record(Event("up", w)); }
  void OnTap() override { Record("tap " + gameObject().name()); }
  // Two decimals hide rounding noise, so expected lines can be plain text. The buffer holds 63
  // characters and a terminator; snprintf cuts a longer line, so a very long object name would
  // lose its coordinates.
  std::string Event(const char* what, Vec3 w) const {
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %.2f,%.2f", what, gameObject().name().c_str(), w.x, w.y);
    return text;
  }
};

class InputRoutingTest : public testing::SceneTest {
 protected:
  InputRoutingTest() {
    types_.Add<Clicker>();
    types_.Add<Toucher>();
    operations_.Add("Click", &Clicker::Click);
    operations_.Add("ClosePanel", &Clicker::ClosePanel);
    operations_.Add("OpenTop", &Clicker::OpenTop);
  }
};

// A 200 × 200 button `y` canvas units above the centre of the screen, with its own extra
// JSON members.
std::string ButtonAt(const std::string& name, int y, const std::string& button = "", const std::string& object = "") {
  return R"({"name": ")" + name + R"(", "rect": {"size": [200, 200], "pos": [0, )" + std::to_string(y) + "]}" + object +
         R"(, "components": [{"type": "Button", "onClick": ["Clicker.Click"])" + button +
         R"(}, {"type": "Clicker"}]})";
}

std::string ButtonAtCentre(const std::string& name, const std::string& button = "", const std::string& object = "") {
  return ButtonAt(name, 0, button, object);
}

// At 400 × 400 around the same centre it encloses the whole 200 × 200 button, so a tap on the
// button is also on the cover.
std::string CoverAtCentre(bool raycastTarget) {
  return R"({"name": "Cover", "rect": {"size": [400, 400]}, "components": [{"type": "Image", "raycastTarget": )" +
         std::string(raycastTarget ? "true" : "false") + "}]}";
}

// `children` is a list without its brackets, so several objects are joined with commas by the
// caller. `canvas` goes inside the Canvas component and must start with a comma.
std::string CanvasWith(const std::string& name, const std::string& children, const std::string& canvas = "") {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Canvas")" + canvas + "}]" +
         R"(, "children": [)" + children + "]}";
}

struct ClickCase {
  const char* what;
  std::string objects;
  // The whole log in order, so a click too many fails the case just as a missing one does.
  std::vector<std::string> expected;
};

TEST_F(InputRoutingTest, ClicksReachOnlyShownClickableUncoveredButtons) {
  const std::vector<std::string> clicked{"click Go"}, none{};
  // Order decides the cover cases. Among siblings the later one is on top, so a cover after Go
  // blocks it and one before does not. Among canvases sortOrder decides: High at 5 beats Low at 0
  // whichever is listed first.
  const std::vector<ClickCase> cases = {
      {"plain", CanvasWith("UI", ButtonAtCentre("Go")), clicked},
      {"hidden", CanvasWith("UI", ButtonAtCentre("Go", "", R"(, "active": false)")), none},
      {"parent hidden",
       CanvasWith("UI", R"({"name": "Panel", "active": false, "children": [)" + ButtonAtCentre("Go") + "]}"), none},
      {"not interactable", CanvasWith("UI", ButtonAtCentre("Go", R"(, "interactable": false)")), none},
      {"group not interactable",
       CanvasWith("UI", R"({"name": "Panel", "components": [{"type": "OpacityGroup", "interactable": false}], "children": [)" +
                            ButtonAtCentre("Go") + "]}"),
       none},
      {"group invisible",
       CanvasWith("UI", R"({"name": "Panel", "components": [{"type": "OpacityGroup", "alpha": 0}], "children": [)" +
                            ButtonAtCentre("Go") + "]}"),
       none},
      {"canvas disabled", CanvasWith("UI", ButtonAtCentre("Go"), R"(, "enabled": false)"), none},
      {"under a later sibling's raycast image", CanvasWith("UI", ButtonAtCentre("Go") + "," + CoverAtCentre(true)), none},
      {"under a later sibling's plain image", CanvasWith("UI", ButtonAtCentre("Go") + "," + CoverAtCentre(false)), clicked},
      {"over an earlier sibling's raycast image", CanvasWith("UI", CoverAtCentre(true) + "," + ButtonAtCentre("Go")), clicked},
      {"under a higher canvas's raycast image",
       CanvasWith("Low", ButtonAtCentre("Go"), R"(, "sortOrder": 0)") + "," +
           CanvasWith("High", CoverAtCentre(true), R"(, "sortOrder": 5)"),
       none},
      {"under a higher canvas listed first",
       CanvasWith("High", CoverAtCentre(true), R"(, "sortOrder": 5)") + "," +
           CanvasWith("Low", ButtonAtCentre("Go"), R"(, "sortOrder": 0)"),
       none},
      {"over a lower canvas listed later",
       CanvasWith("High", ButtonAtCentre("Go"), R"(, "sortOrder": 5)") + "," +
           CanvasWith("Low", CoverAtCentre(true), R"(, "sortOrder": 0)"),
       clicked},
      {"two buttons: the later sibling wins",
       CanvasWith("UI", ButtonAtCentre("Under") + "," + ButtonAtCentre("Over")), {"click Over"}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    EventLog().clear();
    Load(R"({"objects": [)" + c.objects + "]}");
    // The button spans pixels 220 to 320 across and 430 to 530 down, half its canvas size, so
    // (270, 480) is inside it in each case and only the case's own condition can stop the click.
    Tap(kCentre);
    EXPECT_EQ(EventLog(), c.expected);
  }
}

// The back key answers the top panel only: the topmost drawn canvas that takes touches
// presses its topmost back control, or, having none, leaves the key to the game.
TEST_F(InputRoutingTest, TheBackKeyPressesTheTopPanelsBackControlOnly) {
  // This goes in the `button` argument and the next one in `object`; swapped, the members would
  // land on the wrong JSON object.
  const std::string back = R"(, "backKey": true)";
  const std::string hidden = R"(, "active": false)";
  struct BackCase {
    const char* what;
    std::string objects;
    std::vector<std::string> clicked;
    // A key that pressed a control is kept from the game, so this is true in just the cases where
    // nothing is clicked.
    bool gameSeesTheKey;
  };
  // The last two cases differ only in the cover's raycastTarget. With it, High counts as the top
  // panel and ends the search, though it has no back control; without it, High is passed over and
  // Low's control answers.
  const std::vector<BackCase> cases = {
      {"a back control on the only panel", CanvasWith("UI", ButtonAtCentre("Cancel", back)), {"click Cancel"}, false},
      {"a panel without one", CanvasWith("UI", ButtonAtCentre("Go")), {}, true},
      {"a hidden back control", CanvasWith("UI", ButtonAtCentre("Cancel", back, hidden)), {}, true},
      {"one that is not clickable", CanvasWith("UI", ButtonAtCentre("Cancel", back + R"(, "interactable": false)")),
       {}, true},
      {"the later of two back controls",
       CanvasWith("UI", ButtonAtCentre("Under", back) + "," + ButtonAtCentre("Over", back)), {"click Over"}, false},
      {"under a higher panel without one",
       CanvasWith("Low", ButtonAtCentre("Cancel", back), R"(, "sortOrder": 0)") + "," +
           CanvasWith("High", CoverAtCentre(true), R"(, "sortOrder": 5)"),
       {}, true},
      {"under a higher canvas that takes no touches",
       CanvasWith("Low", ButtonAtCentre("Cancel", back), R"(, "sortOrder": 0)") + "," +
           CanvasWith("High", CoverAtCentre(false), R"(, "sortOrder": 5)"),
       {"click Cancel"}, false},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.what);
    EventLog().clear();
    Scene& scene = Load(R"({"objects": [)" + c.objects + "]}");
    InputFrame input;
    input.backKeyDown = true;
    Frame(input);
    EXPECT_EQ(EventLog(), c.clicked);
    EXPECT_EQ(scene.backKeyDown(), c.gameSeesTheKey);
  }
}

// Return in a focused field presses the button it names, as a tap would: not when that
// button is locked, and not when no field has the focus.
TEST_F(InputRoutingTest, ReturnInAFieldPressesItsSubmitButton) {
  Load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Field", "rect": {"size": [400, 100], "pos": [0, 300]}, "components": [{"type": "InputField", "submit": "Go"}]},
    {"name": "Go", "rect": {"size": [200, 100], "pos": [0, -300]},
     "components": [{"type": "Button", "onClick": ["Clicker.Click"]}, {"type": "Clicker"}]}
  ]}]})");
  InputFrame enter;
  enter.submit = true;
  Frame(enter);
  EXPECT_THAT(EventLog(), IsEmpty()) << "no field has the focus";
  // The field's centre is at canvas y 960 + 300 = 1260, which is pixel 960 - 1260 / 2 = 330 from
  // the top. Go is centred on pixel 630, so this tap gives the focus without pressing it.
  Tap({270, 330});  // the field
  Frame(enter);
  EXPECT_THAT(EventLog(), ElementsAre("click Go"));
  Object("UI/Go").Get<Button>()->interactable = false;
  Frame(enter);
  // The log was not cleared, so the single line is still the earlier click and the locked button
  // added none.
  EXPECT_THAT(EventLog(), ElementsAre("click Go"));
}

// Return and Space press the top panel's main button, as a tap would; the keys no panel
// takes reach the game, none while a field has the focus; a canvas laid over every screen
// is no panel.
TEST_F(InputRoutingTest, ReturnAndSpacePressTheTopPanelsMainButton) {
  const std::string main = R"(, "mainKey": true)";
  struct MainCase {
    const char* what;
    std::string objects;
    Key key;
    std::vector<std::string> clicked;
    bool gameSeesTheKey;
  };
  // The last two cases differ only in the overlay member: without it the higher canvas is the top
  // panel and hides Go from the key, with it the search goes on to Low.
  const std::vector<MainCase> cases = {
      {"Return on a panel's main button", CanvasWith("UI", ButtonAtCentre("Go", main)), Key::Return, {"click Go"}, false},
      {"Space alike", CanvasWith("UI", ButtonAtCentre("Go", main)), Key::Space, {"click Go"}, false},
      {"a panel without one", CanvasWith("UI", ButtonAtCentre("Go")), Key::Return, {}, true},
      {"another key", CanvasWith("UI", ButtonAtCentre("Go", main)), Key::Digit3, {}, true},
      {"under a higher panel without one",
       CanvasWith("Low", ButtonAtCentre("Go", main), R"(, "sortOrder": 0)") + "," +
           CanvasWith("High", ButtonAtCentre("Gear"), R"(, "sortOrder": 5)"),
       Key::Return, {}, true},
      {"under an overlay of controls",
       CanvasWith("Low", ButtonAtCentre("Go", main), R"(, "sortOrder": 0)") + "," +
           CanvasWith("High", ButtonAtCentre("Gear"), R"(, "sortOrder": 5, "overlay": true)"),
       Key::Return, {"click Go"}, false},
  };
  for (const MainCase& c : cases) {
    SCOPED_TRACE(c.what);
    EventLog().clear();
    Scene& scene = Load(R"({"objects": [)" + c.objects + "]}");
    InputFrame input;
    input.AddKey({c.key});
    Frame(input);
    EXPECT_EQ(EventLog(), c.clicked);
    EXPECT_EQ(scene.keysDown().size(), c.gameSeesTheKey ? 1u : 0u);
    // Holds for each case, also where a button took the key and the game sees none.
    EXPECT_TRUE(scene.keyboardUsedLast());
  }
}

// The same two keys are sent before and after the tap, so only the focus can explain the different
// result. Space reaches the game at first because the panel has no main button.
TEST_F(InputRoutingTest, AFocusedFieldTakesTheKeysAndATouchEndsKeyboardUse) {
  Scene& scene = Load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Field", "rect": {"size": [400, 100], "pos": [0, 300]}, "components": [{"type": "InputField"}]}]}]})");
  InputFrame keys;
  keys.AddKey({Key::Digit3});
  keys.AddKey({Key::Space});
  Frame(keys);
  EXPECT_EQ(scene.keysDown().size(), 2u);
  Tap({270, 330});  // the field
  // Has to be checked before the next keys frame, which is keyboard input again.
  EXPECT_FALSE(scene.keyboardUsedLast());
  Frame(keys);
  EXPECT_THAT(scene.keysDown(), IsEmpty());
}

TEST_F(InputRoutingTest, AClickNeedsTheReleaseOnTheSameButton) {
  Load(R"({"objects": [)" + CanvasWith("UI", ButtonAtCentre("Go")) + "]}");
  Pointer(PointerPhase::Down, kCentre);
  EXPECT_TRUE(Object("UI/Go").Get<Button>()->pressed);
  // The corner is far outside the button's pixels. The pressed state must end here too, or the
  // button would stay held down with no click to follow.
  Pointer(PointerPhase::Up, {10, 10});
  EXPECT_THAT(EventLog(), IsEmpty());
  EXPECT_FALSE(Object("UI/Go").Get<Button>()->pressed);
}

// Keys over the controls: Tab and Shift+Tab in reading order and round, an arrow first to
// the main button and then to the nearest control that way, Return on the one chosen, a
// button's own key, and nothing over a panel that plays by keys.
TEST_F(InputRoutingTest, TheKeysGoOverTheControlsAndPressTheOneChosen) {
  auto at = [](const char* name, int x, int y, const std::string& extra = "") {
    return R"({"name": ")" + std::string(name) + R"(", "rect": {"size": [160, 160], "pos": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(]}, "components": [{"type": "Button", "onClick": ["Clicker.Click"])" + extra +
           R"(}, {"type": "Clicker"}]})";
  };
  Scene& scene = Load(R"({"objects": [)" +
                      CanvasWith("UI", at("A", -100, 400) + "," + at("B", 300, 400) + "," +
                                           at("C", 0, 0, R"(, "mainKey": true)") + "," +
                                           at("D", 0, -400, R"(, "key": "Right")")) +
                      "," + CanvasWith("Board", ButtonAtCentre("Pause"), R"(, "sortOrder": 5, "gameKeys": true)") + "]}");
  Object("Board").SetActive(false);
  struct Step {
    const char* what;
    KeyPress key;
    std::string focus;  // the control wearing the ring after it, "" for none
    std::vector<std::string> clicked;
  };
  const std::vector<Step> steps = {
      {"an arrow first picks the main button", {Key::Down}, "C", {}},
      {"the nearest that way, what lies off the line counting double", {Key::Up}, "A", {}},
      {"nothing further that way", {Key::Up}, "A", {}},
      {"Tab in reading order", {Key::Tab}, "B", {}},
      {"Tab on to the next row", {Key::Tab}, "C", {}},
      {"Shift+Tab back", {Key::Tab, true}, "B", {}},
      {"Return presses the one chosen", {Key::Return}, "B", {"click B"}},
      {"a button's own key presses it", {Key::Right}, "B", {"click D"}},
      {"Tab round from the last", {Key::Tab}, "C", {}},
      {"", {Key::Tab}, "D", {}},
      {"", {Key::Tab}, "A", {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EventLog().clear();
    InputFrame input;
    input.AddKey(step.key);
    Frame(input);
    EXPECT_EQ(scene.keyFocus() ? scene.keyFocus()->name() : "", step.focus);
    EXPECT_EQ(EventLog(), step.clicked);
  }
  Object("Board").SetActive(true);
  InputFrame tab;
  tab.AddKey({Key::Tab});
  Frame(tab);
  EXPECT_EQ(scene.keyFocus(), nullptr) << "a board on top keeps its keys";
  EXPECT_EQ(scene.keysDown().size(), 1u);
}

// A button's hit margin reaches past its drawing (200 units wide: 100 pixels), on every side.
TEST_F(InputRoutingTest, ATouchInAButtonsHitMarginPressesIt) {
  Load(R"({"objects": [)" + CanvasWith("UI", ButtonAtCentre("Go", R"(, "hitMargin": [40, 20])")) + "]}");
  for (const Vec2 offset : {Vec2{69, 0}, Vec2{-69, 0}, Vec2{0, 59}, Vec2{0, -59}, Vec2{71, 0}, Vec2{0, 61}}) {
    EventLog().clear();
    Tap({kCentre.x + offset.x, kCentre.y + offset.y});
    EXPECT_EQ(EventLog().size(), std::abs(offset.x) < 70 && std::abs(offset.y) < 60 ? 1u : 0u)
        << offset.x << ", " << offset.y;
    Frames(10);  // settled
  }
}

TEST_F(InputRoutingTest, AButtonHiddenDuringThePressDoesNotClick) {
  Load(R"({"objects": [)" + CanvasWith("UI", ButtonAtCentre("Go")) + "]}");
  Pointer(PointerPhase::Down, kCentre);
  // The release comes at the point of the press, so hiding the button in between is the one thing
  // that can prevent the click.
  Object("UI/Go").SetActive(false);
  Pointer(PointerPhase::Up, kCentre);
  EXPECT_THAT(EventLog(), IsEmpty());
}

// One tap, one action: before the panel of the control a tap pressed has settled, a second
// tap neither presses that control again nor, once the panel has closed, reaches what lay
// under it; the panel's other controls and a panel it opened on top answer, and once it has
// settled everything does.
TEST_F(InputRoutingTest, ASecondTapBeforeThePanelSettlesActsOnlyOnWhatItDidNotCover) {
  const std::string closes = R"(, "onClick": ["Clicker.Click", "Clicker.ClosePanel"])";
  const std::string replaces = R"(, "onClick": ["Clicker.Click", "Clicker.ClosePanel", "Clicker.OpenTop"])";
  Load(R"({"objects": [)" + CanvasWith("Low", ButtonAtCentre("Gear")) + "," +
       CanvasWith("High", ButtonAtCentre("Close", closes) + "," + ButtonAt("Buy", 400) + "," + ButtonAt("Other", -400) +
                              "," + ButtonAt("Swap", 700, replaces),
                  R"(, "sortOrder": 5)") +
       "," + CanvasWith("Top", ButtonAt("Field", 700), R"(, "sortOrder": 9)") + "]}");
  constexpr Vec2 kBuy{270, 280}, kOther{270, 680}, kSwap{270, 130};
  struct SecondTapCase {
    const char* what;
    Vec2 first, second;
    int framesBetween;
    std::vector<std::string> clicked;
  };
  const std::vector<SecondTapCase> cases = {
      {"the same control at once", kBuy, kBuy, 0, {"click Buy"}},
      {"the same control once settled", kBuy, kBuy, 10, {"click Buy", "click Buy"}},
      {"another control of the panel", kBuy, kOther, 0, {"click Buy", "click Other"}},
      {"under the panel it closed", kCentre, kCentre, 0, {"click Close"}},
      {"under it once settled", kCentre, kCentre, 10, {"click Close", "click Gear"}},
      {"a panel it opened on top", kSwap, kSwap, 0, {"click Swap", "click Field"}},
  };
  for (const SecondTapCase& c : cases) {
    SCOPED_TRACE(c.what);
    Object("High").SetActive(true);
    Object("Top").SetActive(false);
    Frames(10);
    EventLog().clear();
    Tap(c.first);
    Frames(c.framesBetween);
    Tap(c.second);
    EXPECT_EQ(EventLog(), c.clicked);
  }
}

// Placed in world units with no canvas, so touches reach these through their colliders. Far stands
// clear of Cell, which lets a test release over a different collider. The text is one object and
// needs the surrounding objects list.
constexpr const char* kBoard = R"({"name": "Board", "children": [
  {"name": "Cell", "position": [0, 0], "components": [{"type": "BoxCollider2D"}, {"type": "Toucher"}]},
  {"name": "Far", "position": [2, 3], "components": [{"type": "BoxCollider2D"}, {"type": "Toucher"}]}]})";

TEST_F(InputRoutingTest, ATapOnABoardColliderIsDownHeldUpAndTap) {
  Load(std::string(R"({"objects": [)") + kBoard + "]}");
  Pointer(PointerPhase::Down, {297, 480});  // 27 px right of the centre: 0.28 world units
  Frames(2);
  Pointer(PointerPhase::Up, {297, 480});
  // The frame of the press already logs a held line, the two idle frames add 2 and 3, and the
  // release frame adds none.
  EXPECT_THAT(EventLog(), ElementsAre("down Cell 0.28,0.00", "held 1", "held 2", "held 3", "up Cell 0.28,0.00", "tap Cell"));
}

TEST_F(InputRoutingTest, HeldFollowsThePointerAndAReleaseElsewhereIsNoTap) {
  Load(std::string(R"({"objects": [)") + kBoard + "]}");
  // Asking the camera for the pixel keeps the test independent of its scale: the up line must give
  // back the same world point, 2.00,3.00.
  const Vec2 far = scene_->camera.WorldToScreen({2, 3, 0}, scene_->screenSize);
  Pointer(PointerPhase::Down, kCentre);
  Pointer(PointerPhase::Move, far);
  Pointer(PointerPhase::Up, far);
  EXPECT_THAT(EventLog(), ElementsAre("down Cell 0.00,0.00", "held 1", "held 2", "up Cell 2.00,3.00"))
      << "the touch stays with the collider it started on";
}

TEST_F(InputRoutingTest, ABoardColliderUnderAnInterfaceRaycastTargetGetsNoTouch) {
  // The std::string is needed because kBoard is a plain pointer, and two character pointers cannot
  // be added.
  Load(std::string(R"({"objects": [)") + kBoard + "," + CanvasWith("UI", CoverAtCentre(true)) + "]}");
  Tap(kCentre);
  EXPECT_THAT(EventLog(), IsEmpty());
}

// Differs from the test above only in the cover's flag, so it is the flag that blocks a touch and
// not the area covered.
TEST_F(InputRoutingTest, ABoardColliderUnderInterfaceThatIsNoTargetGetsTheTouch) {
  Load(std::string(R"({"objects": [)") + kBoard + "," + CanvasWith("UI", CoverAtCentre(false)) + "]}");
  Tap(kCentre);
  EXPECT_THAT(EventLog(), ElementsAre("down Cell 0.00,0.00", "held 1", "up Cell 0.00,0.00", "tap Cell"));
}

TEST_F(InputRoutingTest, APressInATouchWindowReachesOnlyTheObjectItOpensOnto) {
  Load(std::string(R"({"objects": [{"name": "Pad", "components": [{"type": "BoxCollider2D"}, {"type": "Toucher"}]}, )") +
       kBoard + "," + CanvasWith("Under", ButtonAtCentre("Go")) + "," +
       CanvasWith("Top", R"({"name": "Window", "rect": {"size": [200, 200]}})", R"(, "sortOrder": 5)") + "]}");
  Object("Top/Window").Add<TouchWindow>().onto = &Object("Pad");
  Tap(kCentre);
  EXPECT_THAT(EventLog(), ElementsAre("down Pad 0.00,0.00", "held 1", "up Pad 0.00,0.00", "tap Pad"))
      << "neither the button under the panel nor the board's own cell there";
}

TEST_F(InputRoutingTest, HiddenOrDisabledCollidersAreNotHit) {
  Load(std::string(R"({"objects": [)") + kBoard + "]}");
  Object("Board/Cell").Get<BoxCollider2D>()->enabled = false;
  Tap(kCentre);
  // Enabled again so that the second tap tests the hidden parent alone. The log is checked once
  // for both taps.
  Object("Board/Cell").Get<BoxCollider2D>()->enabled = true;
  Object("Board").SetActive(false);
  Tap(kCentre);
  EXPECT_THAT(EventLog(), IsEmpty());
}

}  // namespace
}  // namespace tolvar
