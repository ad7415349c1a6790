// A seed draws the same numbers on every build: the game's mix and star reward, and the
// stage generator's boards, follow from these. The desktop runs this as a test; the web
// build runs it under node as it builds it.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/headless_services.h"
#include "platform/split_mix.h"

namespace {

int failures = 0;

template <class T>
void Expect(const char* what, const std::vector<T>& drawn, const std::vector<T>& expected) {
  if (drawn == expected) return;
  ++failures;
  std::printf("seeded_random: %s drew", what);
  for (T v : drawn) std::printf(" %lld", static_cast<long long>(v));
  std::printf(", every build draws");
  for (T v : expected) std::printf(" %lld", static_cast<long long>(v));
  std::printf("\n");
}

template <class Draw>
auto Draws(int count, Draw draw) {
  std::vector<decltype(draw())> drawn;
  for (int i = 0; i < count; ++i) drawn.push_back(draw());
  return drawn;
}

}  // namespace

int main() {
  // The published SplitMix64 sequence for seed 1.
  tolvar::SplitMix64 generator(1);
  Expect<uint64_t>("SplitMix64(1)", Draws(3, [&] { return generator.Next(); }),
                   {0x910a2dec89025cc1ull, 0xbeeb8da1658eec67ull, 0xf893a2eefb32555eull});
  tolvar::SeededRandom small(1);
  Expect<int>("SeededRandom(1) in [0, 10)", Draws(16, [&] { return small.Range(0, 10); }),
              {5, 9, 0, 5, 1, 8, 5, 3, 0, 0, 7, 0, 4, 2, 6, 9});
  tolvar::SeededRandom wide(7);
  Expect<int>("SeededRandom(7) in [-3, 1000)", Draws(8, [&] { return wide.Range(-3, 1000); }),
              {218, 38, 298, 671, 616, 961, 287, 318});
  tolvar::SplitMix64 unit(3);
  Expect<double>("SplitMix64(3).Unit() * 2^53", Draws(1, [&] { return unit.Unit() * 9007199254740992.0; }),
                 {1021869836427313.0});
  if (failures == 0) std::printf("seeded_random: every draw as on every build\n");
  return failures == 0 ? 0 : 1;
}
