/*
 * Builds every cue and tune from arithmetic instead of sound files. A recipe or note list draws
 * tones and noise into a Track, which adds them over each other in one growing buffer; Take then
 * limits the peak and hands the buffer over. Cues are looked up by name and run as small
 * functions, while tunes are data that SynthesiseTrack lays out beat by beat. Results depend only
 * on the name and the sample rate, so callers can cache them.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace tolvar {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

enum class Wave { Sine, Triangle, Square };

// Only the fractional part of the phase counts, so it may grow without limit. The triangle runs
// from 1 at 0 down to -1 at half a cycle and back; the square reaches only 0.6 either way.
float Oscillate(Wave wave, float phase) {  // phase in cycles
  const float f = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * f);
    case Wave::Triangle: return 4 * std::abs(f - 0.5f) - 1;
    case Wave::Square: return f < 0.5f ? 0.6f : -0.6f;
  }
  return 0;
}

// Equal temperament: 12 semitones double the frequency, so 12 gives 880 Hz and 3 gives about 523
// Hz.
float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, float(semitonesFromA4) / 12.f); }

class Track {
 public:
  explicit Track(int rate) : rate_(rate) {}

  // A tone gliding from f0 to f1, with a short attack and an exponential fade.
  void Tone(float start, float length, float f0, float f1, float amp, Wave wave = Wave::Sine, float fade = 6) {
    const int first = int(start * rate_), count = int(length * rate_);
    Reserve(first + count);
    float phase = 0;
    for (int i = 0; i < count; ++i) {
      const float t = float(i) / rate_, k = float(i) / count;
      // Ramps up over the first 4 ms and, below, down over the last 10 ms; a tone that started or
      // stopped at full level would click.
      const float attack = std::min(1.f, t / 0.004f);
      const float release = std::min(1.f, (count - i) / (0.01f * rate_));
      // The phase is summed step by step because the frequency changes during a glide; multiplying
      // the current frequency by the time would bend the pitch too far.
      phase += (f0 + (f1 - f0) * k) / rate_;
      // The fade is relative to the tone's length, not to seconds: with fade 6 any tone ends near
      // e^-6, about 0.25% of its level. Adding instead of assigning lets tones overlap.
      samples_[first + i] += amp * attack * release * std::exp(-fade * k) * Oscillate(wave, phase);
    }
  }
  void Noise(float start, float length, float amp, float fade = 8) {
    const int first = int(start * rate_), count = int(length * rate_);
    Reserve(first + count);
    // The fixed seed makes the noise identical on each call.
    uint32_t state = 0x9E3779B9u;
    float low = 0;
    for (int i = 0; i < count; ++i) {
      state = state * 1664525u + 1013904223u;
      // The upper 24 bits, which vary better than the low ones in this kind of generator, are
      // scaled to -1..1.
      const float white = float(state >> 8) / float(1 << 24) * 2 - 1;
      low += (white - low) * 0.35f;  // softened, less hiss
      samples_[first + i] += amp * std::exp(-fade * float(i) / count) * low;
    }
  }
  // Only ever turns the sound down: a peak of 1.9 halves every sample, while a quiet cue keeps its
  // level. The buffer is moved out, so the Track is finished after this.
  std::vector<float> Take() {
    float peak = 0;
    for (float s : samples_) peak = std::max(peak, std::abs(s));
    if (peak > 0.95f)
      for (float& s : samples_) s *= 0.95f / peak;
    return std::move(samples_);
  }

 private:
  // Grows with silence and never shrinks, so a short tone drawn later leaves a longer earlier one
  // whole.
  void Reserve(int n) {
    if (int(samples_.size()) < n) samples_.resize(size_t(n), 0.f);
  }
  int rate_;
  std::vector<float> samples_;
};

using CueRecipe = std::function<void(Track&)>;

// Notes overlap when length exceeds step. PlayOpenPopup has step 0.06 and length 0.09, so its
// second note enters 0.03 s before the first ends, and the cue lasts 0.15 s.
void Arpeggio(Track& t, std::initializer_list<int> notes, float step, float length, float amp, Wave wave) {
  float at = 0;
  for (int n : notes) {
    t.Tone(at, length, Note(n), Note(n), amp, wave, 4);
    at += step;
  }
}

const std::map<std::string, CueRecipe>& Cues() {
  // Semitones from A4: C5 3, E5 7, G5 10, C6 15.
  static const std::map<std::string, CueRecipe> cues = {
      {"PlayMoveBlock", [](Track& t) { t.Tone(0, 0.09f, 320, 560, 0.5f, Wave::Triangle); t.Noise(0, 0.05f, 0.15f); }},
      {"PlayDisable", [](Track& t) { t.Tone(0, 0.18f, 150, 120, 0.35f, Wave::Square, 3); }},
      {"PlayTeleport", [](Track& t) { t.Tone(0, 0.32f, 400, 1600, 0.4f, Wave::Sine, 2); t.Tone(0.05f, 0.28f, 600, 2000, 0.2f); }},
      {"PlayButton", [](Track& t) { t.Tone(0, 0.06f, 880, 820, 0.5f); }},
      {"PlayOpenPopup", [](Track& t) { Arpeggio(t, {0, 7}, 0.06f, 0.09f, 0.4f, Wave::Triangle); }},
      {"PlayClosePopup", [](Track& t) { Arpeggio(t, {7, 0}, 0.06f, 0.09f, 0.4f, Wave::Triangle); }},
      {"PlayCount3", [](Track& t) { t.Tone(0, 0.18f, Note(7), Note(7), 0.5f, Wave::Square, 3); }},
      {"PlayCount2", [](Track& t) { t.Tone(0, 0.18f, Note(7), Note(7), 0.5f, Wave::Square, 3); }},
      {"PlayCount1", [](Track& t) { t.Tone(0, 0.4f, Note(19), Note(19), 0.5f, Wave::Square, 2); }},
      {"PlayStageClear", [](Track& t) {
         Arpeggio(t, {3, 7, 10, 15}, 0.09f, 0.2f, 0.35f, Wave::Triangle);
         // The closing chord enters at 0.36 s, which is four steps of 0.09, just where a fifth
         // note would fall. A changed step needs a changed start here; PlayOpenChest pairs six
         // steps of 0.08 with 0.48 likewise.
         for (int n : {3, 7, 10, 15}) t.Tone(0.36f, 0.6f, Note(n), Note(n), 0.15f, Wave::Sine, 3);
       }},
      {"PlayStageFailed", [](Track& t) { Arpeggio(t, {-2, -5, -9}, 0.16f, 0.22f, 0.45f, Wave::Triangle); }},
      {"PlayGetCoin", [](Track& t) {
         t.Tone(0, 0.07f, Note(14), Note(14), 0.35f, Wave::Square, 1);
         t.Tone(0.07f, 0.25f, Note(19), Note(19), 0.35f, Wave::Square, 4);
       }},
      {"PlayStar", [](Track& t) { Arpeggio(t, {22, 27, 31}, 0.05f, 0.2f, 0.3f, Wave::Sine); }},
      {"PlayHammer", [](Track& t) { t.Noise(0, 0.18f, 0.8f, 10); t.Tone(0, 0.22f, 140, 60, 0.6f, Wave::Sine, 5); }},
      {"PlayClock", [](Track& t) { t.Tone(0, 0.03f, 1400, 1400, 0.4f); t.Tone(0.18f, 0.03f, 1000, 1000, 0.4f); }},
      {"PlaySwap", [](Track& t) { t.Tone(0, 0.12f, 500, 900, 0.35f, Wave::Triangle); t.Tone(0.1f, 0.12f, 900, 500, 0.35f, Wave::Triangle); }},
      {"PlayGetLife", [](Track& t) { Arpeggio(t, {3, 7, 10, 15}, 0.05f, 0.12f, 0.35f, Wave::Square); }},
      {"PlayGetStar", [](Track& t) {
         t.Noise(0, 0.06f, 0.3f);
         t.Tone(0.04f, 0.1f, Note(14), Note(14), 0.3f, Wave::Square, 2);
         t.Tone(0.12f, 0.25f, Note(17), Note(17), 0.3f, Wave::Square, 4);
       }},
      {"PlayOpenChest", [](Track& t) {
         Arpeggio(t, {3, 7, 10, 15, 10, 15}, 0.08f, 0.16f, 0.3f, Wave::Triangle);
         for (int n : {3, 7, 10, 15}) t.Tone(0.48f, 0.7f, Note(n), Note(n), 0.12f, Wave::Sine, 3);
       }},
      {"PlayNextStage", [](Track& t) { t.Tone(0, 0.25f, 300, 900, 0.35f, Wave::Triangle); t.Noise(0.02f, 0.18f, 0.1f); }},
      {"PlayBestDrags", [](Track& t) {
         Arpeggio(t, {15, 19, 22, 27}, 0.06f, 0.18f, 0.3f, Wave::Sine);
         t.Tone(0.24f, 0.5f, Note(31), Note(31), 0.2f, Wave::Triangle, 3);
       }},
  };
  return cues;
}

// A tune: melody and bass as (semitones from A4, beats); a rest is a note below -90.
struct Tune {
  float beatsPerMinute;
  Wave lead;
  std::vector<std::pair<int, float>> melody, bass;
};

const std::map<std::string, Tune>& Tunes() {
  // Any value below the -90 limit that SynthesiseTrack tests would do; a rest still takes up its
  // beats.
  constexpr int R = -99;
  static const std::map<std::string, Tune> tunes = {
      {"main", {126, Wave::Triangle,
                {{3, 1}, {7, 1}, {10, 1}, {7, 1}, {8, 1}, {12, 1}, {15, 2}, {10, 1}, {8, 1}, {7, 1}, {5, 1}, {3, 2}, {R, 2},
                 {5, 1}, {8, 1}, {12, 1}, {10, 1}, {7, 1}, {10, 1}, {15, 2}, {14, 1}, {12, 1}, {10, 1}, {7, 1}, {3, 4}},
                {{-21, 4}, {-16, 4}, {-19, 4}, {-14, 4}, {-23, 4}, {-16, 4}, {-14, 4}, {-21, 4}}}},
      {"ingame", {104, Wave::Sine,
                  {{0, 1.5f}, {3, 0.5f}, {7, 1}, {R, 1}, {5, 1.5f}, {3, 0.5f}, {2, 2}, {0, 1}, {-2, 1}, {0, 1.5f}, {3, 0.5f},
                   {7, 2}, {8, 1}, {7, 1}, {5, 1}, {3, 1}, {2, 2}, {R, 2}},
                  {{-24, 2}, {-17, 2}, {-19, 2}, {-22, 2}, {-24, 2}, {-17, 2}, {-19, 2}, {-22, 2}, {-26, 2}}}},
      {"intro", {88, Wave::Sine,
                 {{7, 2}, {10, 2}, {15, 4}, {14, 2}, {10, 2}, {12, 4}, {7, 2}, {10, 2}, {12, 2}, {14, 2}, {15, 8}},
                 {{-21, 8}, {-16, 8}, {-14, 8}, {-21, 8}}}},
  };
  return tunes;
}

}  // namespace

bool IsKnownCue(const std::string& cue) { return Cues().count(cue) > 0; }

std::vector<float> SynthesiseCue(const std::string& cue, int sampleRate) {
  Track t(sampleRate);
  // An unknown name gets a short falling tone, so the result is audible and not empty.
  if (auto it = Cues().find(cue); it != Cues().end()) it->second(t);
  else t.Tone(0, 0.07f, 740, 700, 0.4f);
  return t.Take();
}

std::vector<float> SynthesiseTrack(const std::string& track, int sampleRate) {
  auto it = Tunes().find(track);
  // MixedMusic passes this empty result on to its device as a track without a tune.
  if (it == Tunes().end()) return {};
  const Tune& tune = it->second;
  const float beat = 60.f / tune.beatsPerMinute;
  auto beats = [](const std::vector<std::pair<int, float>>& notes) {
    float n = 0;
    for (auto& [note, length] : notes) n += length;
    return n;
  };
  // The loop is as long as the longer voice; the shorter one repeats within it.
  const float loopBeats = std::max(beats(tune.melody), beats(tune.bass));
  Track t(sampleRate);
  auto voice = [&](const std::vector<std::pair<int, float>>& notes, float amp, Wave wave, float fade) {
    const float length = beats(notes);
    // In "ingame" the melody has 22 beats and the bass 18, so the bass starts again at beat 18 and
    // plays its first two notes. The small margin keeps rounding in the summed beats from adding
    // another pass when both voices are equally long.
    for (float offset = 0; offset < loopBeats - 1e-3f; offset += length) {
      float at = offset;
      for (auto& [note, lengthBeats] : notes) {
        if (at >= loopBeats) break;
        // A note that would cross the loop's end is cut there, and sounding for 95% of its time
        // leaves a small gap before the next, so repeated notes stay distinct.
        if (note > -90) t.Tone(at * beat, std::min(lengthBeats, loopBeats - at) * beat * 0.95f, Note(note), Note(note), amp, wave, fade);
        at += lengthBeats;
      }
    }
  };
  voice(tune.melody, 0.3f, tune.lead, 2.5f);
  voice(tune.bass, 0.22f, Wave::Triangle, 1.2f);
  std::vector<float> samples = t.Take();
  // Pads or trims to the exact loop length, because the last note ends early and the mixer
  // restarts right after the final sample. For "main", 32 beats at 126 a minute make about 15.2 s;
  // without this each repeat would come in ahead of the beat.
  samples.resize(size_t(loopBeats * beat * float(sampleRate)), 0.f);
  return samples;
}

}  // namespace tolvar
