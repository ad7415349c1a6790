/*
 * Plays a timed full-screen overlay in the game's own scene and reports its progress through the
 * callbacks given to Create. The calls run in order: Create stores the callbacks and clears the
 * loaded flag, Load sets it, and Show uses it up while building the overlay and starting the
 * countdown. The countdown either reaches its end and posts the reward, or is dropped by Close
 * before that. Close also removes the overlay and posts the closed event. A non-null overlay_
 * marks a video as being on screen.
 */
#include "economy/sponsor_video.h"

#include <memory>

#include "economy/economy_feedback.h"
#include "platform/components.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {

namespace {

constexpr int kOverlaySortOrder = 95;  // over every panel, under the transient messages
constexpr float kDoneFontSize = 64;
constexpr float kDoneCloseScale = 1.3f;

GameObject& AddPart(GameObject& parent, const char* name, Vec2 size, Vec2 pos) {
  GameObject& part = parent.AddChild(std::make_unique<GameObject>(name));
  RectTransform rect;
  rect.sizeDelta = size;
  rect.anchoredPosition = pos;
  part.rect = rect;
  return part;
}

}  // namespace

SponsorVideo::SponsorVideo(std::function<Scene*()> scene, int seconds) : scene_(std::move(scene)), seconds_(seconds) {}

void SponsorVideo::Create(const std::string&, RewardedVideoEvents events) {
  events_ = std::move(events);
  loaded_ = false;
}

void SponsorVideo::Post(const std::function<void()>& event) {
  Scene* scene = scene_();
  if (event && scene) scene->Post(event);
}

// Nothing to fetch: the sponsor screen is the game's own.
void SponsorVideo::Load() {
  loaded_ = true;
  Post(events_.loaded);
}

void SponsorVideo::Show() {
  Scene* scene = scene_();
  // A refused call leaves loaded_ and an overlay already on screen as they are, so a second Show
  // during the countdown cannot start another one.
  if (!loaded_ || !scene || overlay_) {
    Post(events_.failedToShow);
    return;
  }
  loaded_ = false;
  shownIn_ = scene;

  overlay_ = &scene->root().AddChild(std::make_unique<GameObject>("SponsorVideo"));
  RectTransform full;
  full.anchorMin = {0, 0}, full.anchorMax = {1, 1}, full.sizeDelta = {0, 0};
  overlay_->rect = full;
  overlay_->Add<Canvas>().sortOrder = kOverlaySortOrder;
  GameObject& dim = overlay_->AddChild(std::make_unique<GameObject>("Dim"));
  dim.rect = full;
  Image& backdrop = dim.Add<Image>();
  backdrop.color = Color{0.06f, 0.08f, 0.14f, 1};
  backdrop.raycastTarget = true;  // the game underneath takes no touches meanwhile

  AddPart(*overlay_, "Gift", {420, 420}, {0, 200}).Add<Image>().picture = "UI/gift";
  countdownLabel_ = &AddPart(*overlay_, "Countdown", {900, 260}, {0, -200});
  TextLabel& label = countdownLabel_->Add<TextLabel>();
  label.fontSize = 140;
  label.bold = true;
  label.text = std::to_string(seconds_);
  GameObject& close = AddPart(*overlay_, "Close", {140, 140}, {430, 830});
  close.Add<Image>().picture = "UI/close";
  Button& closeButton = close.Add<Button>();
  closeButton.backKey = true;
  closeButton.AddListener([this] { Close(); });

  Post(events_.opening);
  scene->routines().Spawn(Countdown(), this);
}

Task SponsorVideo::Countdown() {
  // With seconds_ at 5 the label reads 5, 4, 3, 2, 1, a second each, and the reward is posted
  // after the fifth wait; at 0 the loop is skipped.
  for (int left = seconds_; left > 0; --left) {
    if (countdownLabel_) countdownLabel_->Get<TextLabel>()->text = std::to_string(left);
    co_await WaitSeconds{1};
  }
  // Nothing more to wait for: say so, and make the way out stand out.
  if (countdownLabel_) {
    TextLabel& label = *countdownLabel_->Get<TextLabel>();
    label.text = economy::Text(&MultiText::VideoRewardEarned);
    label.fontSize = kDoneFontSize;
  }
  if (GameObject* close = overlay_ ? overlay_->Find("Close") : nullptr) close->localScale = {kDoneCloseScale, kDoneCloseScale, 1};
  Post(events_.earnedReward);
}

void SponsorVideo::Close() {
  if (!overlay_) return;
  // The countdown goes first because it writes to the label inside the overlay; dropping it is
  // also what withholds the reward from an early close.
  shownIn_->routines().DropOwnedBy(this);
  shownIn_->Destroy(*overlay_);
  overlay_ = nullptr;
  countdownLabel_ = nullptr;
  Post(events_.closed);
}

}  // namespace tolvar
