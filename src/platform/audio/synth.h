#pragma once
// The game's sounds, made at run time: short tones, chords and noise bursts per cue, and
// three looping tunes. Mono samples in -1..1.
#include <string>
#include <vector>

namespace tolvar {

bool IsKnownCue(const std::string& cue);
// Unknown cues get a short default blip.
std::vector<float> SynthesiseCue(const std::string& cue, int sampleRate);
// "main", "ingame" or "intro"; empty for any other name.
std::vector<float> SynthesiseTrack(const std::string& track, int sampleRate);

}  // namespace tolvar
