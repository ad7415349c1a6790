/*
 * Plays cues by name, synthesising each once at the open device's rate; all unknown names share
 * one cached fallback tone.
 */
#include "platform/audio/mixed_sound.h"

#include "platform/audio/synth.h"

namespace tolvar {

void MixedSound::PlayOneShot(const std::string& cue) {
  if (mute || !device_.isOpen()) return;
  const std::string key = IsKnownCue(cue) ? cue : "";
  auto [it, added] = cues_.try_emplace(key);
  if (added) it->second = ToSamples(SynthesiseCue(key, device_.sampleRate()));
  device_.PlayCue(it->second);
}

}  // namespace tolvar
