/*
 * Mixes whole chunks each frame until the page holds enough sound ahead, or mixes and drops them
 * at real pace while it cannot play.
 */
#include "platform/web/web_audio.h"

#include <algorithm>

#include "platform/web/page_bridge.h"

namespace tolvar {

namespace {
constexpr double kLeadSeconds = 0.08;  // over two frames at 30 per second
constexpr std::size_t kChunk = 512;
}  // namespace

void WebAudio::Pump(float seconds) {
  chunk_.resize(kChunk);
  if (tolvar_audio_rate() == 0) {
    unheard_ += double(seconds) * SAMPLE_RATE;
    // A frame of 1/30 second adds 735 samples: one chunk is mixed and 223 wait for the next.
    while (unheard_ >= kChunk) {
      mixer_.Fill(chunk_.data(), kChunk);
      unheard_ -= kChunk;
    }
    return;
  }
  for (double ahead = tolvar_audio_ahead(); ahead < kLeadSeconds; ahead += double(kChunk) / SAMPLE_RATE) {
    mixer_.Fill(chunk_.data(), kChunk);
    tolvar_audio_play(chunk_.data(), int(kChunk));
  }
}

}  // namespace tolvar
