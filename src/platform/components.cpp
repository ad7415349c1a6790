#include "platform/components.h"

namespace tolvar {

namespace {
// Linear between keys and held flat outside them: keys (0, 0) and (2, 10) give 2.5 at 0.5 and 10
// at 3. Two keys at one time make a jump: the earlier value counts at that time, the later just
// after it.
float Sample(const std::vector<std::pair<float, float>>& keys, float t) {
  if (keys.empty()) return 0;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      const auto [t0, v0] = keys[i - 1];
      const auto [t1, v1] = keys[i];
      return t1 > t0 ? Lerp(v0, v1, (t - t0) / (t1 - t0)) : v1;
    }
  return keys.back().second;
}
}  // namespace

void Animation::Play() {
  if (!clips.count(clip)) return;
  playing_ = true;
  time_ = 0;
  Apply();
}

// An unknown name still replaces the current clip, so an animation already playing stops at its
// next Advance.
void Animation::Play(const std::string& name) {
  clip = name;
  Play();
}

void Animation::Stop() { playing_ = false; }

void Animation::OnEnable() {
  if (!playOnEnable.empty()) Play(playOnEnable);
}

void Animation::Advance(float seconds) {
  if (!playing_) return;
  auto it = clips.find(clip);
  if (it == clips.end()) return (void)(playing_ = false);
  time_ += seconds;
  if (time_ >= it->second.length) {
    // A looping clip keeps the overshoot: length 1 at time 1.15 continues from 0.15. Length 0 must
    // not get here, as subtracting it would never end.
    if (it->second.loop && it->second.length > 0) {
      while (time_ >= it->second.length) time_ -= it->second.length;
    } else {
      // Clamped and applied once more before stopping, so the last pose is exact however long the
      // frame was.
      time_ = it->second.length;
      Apply();
      playing_ = false;
      return;
    }
  }
  Apply();
}

void Animation::Apply() {
  const auto it = clips.find(clip);
  if (it == clips.end()) return;
  for (const AnimationTrack& track : it->second.tracks) {
    GameObject* target = track.path.empty() ? &gameObject() : gameObject().Find(track.path);
    if (!target) continue;
    const float v = Sample(track.keys, time_);
    if (track.property == "scale") {
      target->localScale = {v, v, v};
    } else if (track.property == "x" || track.property == "y") {
      // Objects with a rect are moved by their anchored position, others by their local position.
      float& axis = target->rect ? (track.property == "x" ? target->rect->anchoredPosition.x
                                                          : target->rect->anchoredPosition.y)
                                 : (track.property == "x" ? target->localPosition.x : target->localPosition.y);
      axis = v;
    } else if (track.property == "rotation") {
      target->localRotation = v;
    } else if (track.property == "alpha") {
      // Only the first of these found is faded; a group takes precedence over the object's own
      // image or label.
      if (auto* g = target->Get<OpacityGroup>()) g->alpha = v;
      else if (auto* img = target->Get<Image>()) img->color.a = v;
      else if (auto* label = target->Get<TextLabel>()) label->color.a = v;
    } else if (track.property == "fill") {
      if (auto* img = target->Get<Image>()) img->fillAmount = v;
    }
  }
}

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
}  // namespace

void InputField::SetText(const std::string& value) {
  text.clear();
  int characters = 0;
  for (char c : value) {
    // Stops at the first byte of the character over the limit, so a multi-byte character is never
    // cut in half.
    if (StartsCharacter(c) && characterLimit > 0 && ++characters > characterLimit) break;
    text += c;
  }
  if (GameObject* label = gameObject().Child("Text"))
    if (auto* t = label->Get<TextLabel>()) t->text = text;
  if (GameObject* placeholder = gameObject().Child("Placeholder")) placeholder->SetActive(text.empty());
}

void InputField::Type(const std::string& typed, int erase) {
  std::string next = text;
  for (; erase > 0 && !next.empty(); --erase) {
    while (!next.empty() && !StartsCharacter(next.back())) next.pop_back();
    if (!next.empty()) next.pop_back();
  }
  for (char c : typed)
    if (static_cast<unsigned char>(c) >= 0x20) next += c;  // no control characters from keys
  const std::string before = text;
  SetText(next);
  if (onTyped && text != before) onTyped();
}

void ParticleEffect::Advance(float seconds) {
  if (!playing_) return;
  time_ += seconds;
  if (time_ >= duration) {
    // Restarts from zero and drops the overshoot, unlike a looping clip.
    if (loop) time_ = 0;
    else playing_ = false;
  }
}

}  // namespace tolvar
