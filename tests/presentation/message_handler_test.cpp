/*
 * Follows a message through its life: fade in, hold for its duration, fade out. The fixture loads
 * a handler wired to a transparent label and background and runs one frame so that it can start.
 * The tests then call ShowMessage and step frames of a thirtieth of a second, reading progress
 * from the label's alpha and the end from an emptied prevText.
 */
#include <gtest/gtest.h>

#include "platform/components.h"
#include "presentation/message_handler.h"
#include "presentation_scene.h"

namespace tolvar {
namespace {

class MessageHandlerTest : public testing::PresentationScene {
 protected:
  MessageHandlerTest() {
    Load(R"({"objects": [{"name": "Messages", "components": [
               {"type": "MessageHandler", "messageText": "Box/Text", "backgroundImage": "Box"}],
             "children": [{"name": "Box", "components": [{"type": "Image", "color": "#00000000"}],
               "children": [{"name": "Text", "components": [{"type": "Text", "color": "#ffffff00"}]}]}]}]})");
    Frame();
  }
  MessageHandler& handler() { return *MessageHandler::_instance; }
  TextLabel& label() { return *scene_->root().Find("Messages/Box/Text")->Get<TextLabel>(); }
  Image& background() { return *scene_->root().Find("Messages/Box")->Get<Image>(); }
  // Frames until the label is fully opaque; the fade-in takes about a third of a second.
  int FramesToOpaque() {
    // The limit of 300 frames, ten seconds, ends the loop if the label never turns opaque; the
    // count then fails the caller's comparison.
    int frames = 0;
    while (label().color.a < 1 && frames < 300) Frame(), ++frames;
    return frames;
  }
  // Counts from the current frame, not from ShowMessage, so callers subtract the frames they have
  // already run.
  int FramesUntilGone() {
    int frames = 0;
    while (!handler().prevText.empty() && frames < 300) Frame(), ++frames;
    return frames;
  }
};

TEST_F(MessageHandlerTest, FadesInHoldsAndFadesOut) {
  handler().ShowMessage("Purchase successful", 2, MessageColor::green);
  EXPECT_EQ(label().text, "Purchase successful");
  EXPECT_NEAR(label().color.a, 0.1f, 1e-4);  // the first step runs at once
  // The background runs at the label's alpha divided by 1.2, so it is about 0.083 now and about
  // 0.83 when the text is opaque.
  EXPECT_NEAR(background().color.a, 0.1f / 1.2f, 1e-4);
  EXPECT_NEAR(FramesToOpaque(), 10, 1);
  EXPECT_EQ(label().color, MessageColor::green);
  EXPECT_NEAR(background().color.a, 1 / 1.2f, 0.01);
  EXPECT_EQ(background().color.r, 0);

  Frames(55);  // within the two seconds' hold
  EXPECT_EQ(label().color.a, 1);
  // 60 frames of hold plus 10 of fade-out, less the 55 already run, leaves about 15.
  EXPECT_NEAR(FramesUntilGone(), 2 * 30 + 10 - 55, 2);  // the rest of the hold, and the fade-out
  // The green is gone as well: the label goes back to transparent white, the colour it had in the
  // scene.
  EXPECT_EQ(label().color, (Color{1, 1, 1, 0}));
  EXPECT_EQ(background().color, (Color{0, 0, 0, 0}));
}

TEST_F(MessageHandlerTest, TheSameTextIsIgnoredWhileItShows) {
  handler().ShowMessage("Shuffles all Gems", 1, MessageColor::white);
  Frames(3);
  const float alpha = label().color.a;
  handler().ShowMessage("Shuffles all Gems", 4, MessageColor::red);
  // Still white, so the repeated call did not bring in its red either.
  EXPECT_EQ(label().color, (Color{1, 1, 1, alpha}));
  Frame();
  EXPECT_GT(label().color.a, alpha);  // still fading in, not restarted
  // Its own duration still holds: one second, then the fade-out.
  FramesToOpaque();
  // One second of hold is 30 frames, and the fade-out takes 10. Had the second call's four seconds
  // counted, this would be about 130.
  EXPECT_NEAR(FramesUntilGone(), 30 + 10, 2);
}

TEST_F(MessageHandlerTest, ADifferentTextRestartsFromTransparent) {
  handler().ShowMessage("You don't have enough coins", 3, MessageColor::red);
  FramesToOpaque();
  Frames(10);
  // Arrives during the first message's three-second hold, with the label fully opaque.
  handler().ShowMessage("Purchase successful", 1, MessageColor::green);
  EXPECT_EQ(label().text, "Purchase successful");
  EXPECT_EQ(label().color.g, 1);
  EXPECT_EQ(label().color.r, 0);
  EXPECT_NEAR(label().color.a, 0.1f, 1e-4);
  // The new message lives by its own duration: gone about 1.7 seconds later.
  EXPECT_NEAR(FramesUntilGone(), 10 + 30 + 10, 3);
  EXPECT_EQ(label().color.a, 0);
}

TEST_F(MessageHandlerTest, AfterFadingOutTheSameTextShowsAgain) {
  handler().ShowMessage("Collect 20 Stars to open", 1, MessageColor::white);
  // The end of the fade empties prevText, and this lets the same text through again.
  FramesUntilGone();
  ASSERT_EQ(label().color.a, 0);
  handler().ShowMessage("Collect 20 Stars to open", 1, MessageColor::white);
  EXPECT_GT(label().color.a, 0);
  EXPECT_EQ(handler().prevText, "Collect 20 Stars to open");
}

TEST_F(MessageHandlerTest, TheColoursAlphaIsNotUsed) {
  // The alpha of 0.2 is there to be ignored: the label must still reach full opacity and equal
  // yellow.
  handler().ShowMessage("Daily", 1, Color{1, 0.9215686f, 0.0156863f, 0.2f});
  FramesToOpaque();
  EXPECT_EQ(label().color, MessageColor::yellow);
}

TEST_F(MessageHandlerTest, AnEmptyTextWhileNothingShowsIsIgnored) {
  // An empty prevText marks the idle state, and an empty message is equal to it.
  handler().ShowMessage("", 1, MessageColor::red);
  Frames(3);
  EXPECT_EQ(label().color.a, 0);
}

}  // namespace
}  // namespace tolvar
