/*
 * Plays key and pointer frames into a scene with one input field, following the text from
 * unfocused, through typing and erasing, to focus lost again.
 */
#include "scene_harness.h"

namespace tolvar::testing {
namespace {

class TypingTest : public SceneTest {};

TEST_F(TypingTest, APressedFieldTakesKeysAndBackspaceEditsItInsteadOfGoingBack) {
  Scene& scene = Load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Field", "rect": {"anchor": [0.5, 0.5], "size": [400, 100]},
       "components": [{"type": "InputField", "characterLimit": 4}], "children": [
        {"name": "Text", "components": [{"type": "Text"}]},
        {"name": "Placeholder", "components": [{"type": "Text", "text": "Type here"}]}
      ]}
    ]}
  ]})");
  auto& field = *Object("Canvas/Field").Get<InputField>();
  // Backspace arrives as two things in the same frame, an erase count and the back key, so both
  // are set here.
  auto keys = [&](std::string text, int erase, bool backspaceKey) {
    InputFrame input;
    input.text = std::move(text);
    input.erase = erase;
    input.backKeyDown = backspaceKey;
    Frame(input);
  };
  keys("ab", 0, false);
  EXPECT_EQ(field.text, "") << "keys reach only a field that was pressed";

  Tap({270, 480});  // the centre of the screen, where the field is
  EXPECT_TRUE(field.focused);
  // With a limit of 4, Ç (two bytes in UTF-8), i, x and y fill the field and z is left out.
  keys("Çi\x01xyz", 0, false);
  EXPECT_EQ(field.text, "Çixy") << "characters, not bytes, count to the limit; controls are dropped";
  EXPECT_EQ(Object("Canvas/Field/Text").Get<TextLabel>()->text, "Çixy");
  EXPECT_FALSE(Object("Canvas/Field/Placeholder").activeSelf());

  // Erasing 3 from "Çixy" removes whole characters and leaves the two-byte Ç intact.
  keys("", 3, true);
  EXPECT_EQ(field.text, "Ç");
  EXPECT_FALSE(scene.backKeyDown()) << "Backspace in a field is an edit, not the back key";

  Tap({10, 10});  // elsewhere
  EXPECT_FALSE(field.focused);
  // The same input without focus leaves the text alone and counts as the back key.
  keys("", 1, true);
  EXPECT_EQ(field.text, "Ç");
  EXPECT_TRUE(scene.backKeyDown());
}

}  // namespace
}  // namespace tolvar::testing
