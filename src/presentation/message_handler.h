#pragma once
// One transient message line over the screen: it fades in, stays, and fades out.
#include <memory>
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace tolvar {

// The colours messages are shown in.
namespace MessageColor {
inline constexpr Color red{1, 0, 0, 1};                      // refusals and errors
inline constexpr Color green{0, 1, 0, 1};                    // a purchase went through
inline constexpr Color yellow{1, 0.9215686f, 0.0156863f, 1};  // rewards of a video
inline constexpr Color white{1, 1, 1, 1};                    // information
}  // namespace MessageColor

class MessageHandler : public BehaviourOf<MessageHandler> {
 public:
  static constexpr std::string_view kClassName = "MessageHandler";
  static MessageHandler* _instance;

  ~MessageHandler() override;
  void Fields(FieldTable& t) override;
  void Awake() override;

  // Shows `text` in the red, green and blue of `c` for `duration` seconds. The message now
  // on screen is not restarted; a different one replaces it and fades in from transparent.
  void ShowMessage(const std::string& text, float duration, Color c);

  GameObject* messageText = nullptr;      // the label
  GameObject* backgroundImage = nullptr;  // behind it, black at a fraction of its opacity
  std::string prevText;                   // the message on screen; empty when none is
  // Where a message stands while this object is drawn (the play screen's band over the hint
  // strip, clear of every board); elsewhere it keeps its own place. Where a popup over the
  // play screen lies there, it stands at `panelSpot`, clear of the popups' panels.
  GameObject* stageSpot = nullptr;
  GameObject* panelSpot = nullptr;

 private:
  Task Fade(float duration, Color c);
  void Paint(Color c, float t);
  void Place();
  bool UnderAPopup(Vec2 canvasPoint) const;

  Vec2 ownPosition_{};

  std::unique_ptr<Routine> fade_;
};

}  // namespace tolvar
