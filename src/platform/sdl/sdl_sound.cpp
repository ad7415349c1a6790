/*
 * Synthesises each cue on first use and plays it on any free mixer channel.
 */
#include "platform/sdl/sdl_sound.h"

#include <SDL_mixer.h>

#include "platform/sdl/synth.h"

namespace tolvar {

SdlSound::~SdlSound() {
  for (auto& [name, cue] : cues_)
    if (cue.chunk) Mix_FreeChunk(cue.chunk);
}

void SdlSound::PlayOneShot(const std::string& cue) {
  if (mute || !device_.isOpen()) return;
  const std::string key = IsKnownCue(cue) ? cue : "";
  auto [it, added] = cues_.try_emplace(key);
  Cue& entry = it->second;
  if (added) {
    entry.bytes = device_.ToDeviceFormat(SynthesiseCue(key, device_.sampleRate()));
    // The chunk points into these bytes without copying them, so the entry must keep them
    // unchanged while the chunk exists.
    if (!entry.bytes.empty()) entry.chunk = Mix_QuickLoad_RAW(entry.bytes.data(), Uint32(entry.bytes.size()));
  }
  if (entry.chunk) Mix_PlayChannel(-1, entry.chunk, 0);
}

}  // namespace tolvar
