/*
 * Keeps a fixed table of stages as text and finds one by its level number. The table is built on
 * first use and shared read-only from then on, so a pointer from FindGivenLevel stays valid while
 * the program runs. Callers must check that pointer, since a level without an entry gives null.
 */
#pragma once
// The stages given verbatim by the game design: levels 1 to 20, 80 and 159.
#include <vector>

namespace tolvar {

// Owns no text: both pointers refer to string literals, so copying an entry is cheap and nothing
// needs freeing.
struct GivenLevel {
  int level;  // 1-based level number
  const char* word;
  const char* board;  // rows top first, separated by '/'
};

inline const std::vector<GivenLevel>& GivenLevels() {
  // Initialised once, even when several threads make the first call together. Level 3, for
  // example, splits at its slashes into five rows of five characters, with each digit of its word
  // "123" on the board once.
  static const std::vector<GivenLevel> levels = {
      {1, "123", "xxxxxx/x1...x/xx2..x/xxx3.x/xxxxxx"},
      {2, "123", "xxxxx/x...x/x3..x/xx2.x/xxx1x/xxxxx"},
      {3, "123", "xxxxx/x1..x/x2..x/xx3xx/xxxxx"},
      {4, "1234", "xxxxxx/x4xx3x/x.21.x/x....x/xxxxxx"},
      {5, "1234", "xxxxxx/x1...x/x...3x/x4xx2x/xxxxxx"},
      {6, "12345", "xxxxxxx/xxx1xxx/xxx.xxx/xxx4xxx/xx2.3xx/x..5..x/xxxxxxx"},
      {7, "1234", "xxxxx/xx..x/x3.1x/xx.2x/xx4.x/xxxxx"},
      {8, "1234", "xxxxxx/xxx.1x/xxx..x/x4...x/x3..2x/xxxxxx"},
      {9, "1234", "xxxxxx/xxx2xx/x1..4x/xx..xx/xx3xxx/xxxxxx"},
      {10, "123", "xxxxx/x-23x/x...x/x1xxx/xxxxx"},
      {11, "1234", "xxxxxxx/xxxxx]x/xx432.x/xxxxxxx/xxxxxxx/x[1xxxx/xxxxxxx"},
      {12, "1234", "xxxxxxx/xx..xxx/x4x.2xx/x.1...x/x..x..x/xx3...x/xxxxxxx"},
      {13, "1234", "xxxxxx/xx.xxx/x4-3.x/x.2..x/xxx1xx/xxxxxx"},
      {14, "1234", "xxxxxxx/xxxxxxx/x2...xx/xx...1x/xx3x4xx/xxxxxxx/xxxxxxx"},
      {15, "123", "xxxxxxx/xxxxx3x/xxxx.-x/xxxx..x/xx1...x/xxx2..x/xxxxxxx"},
      {16, "12345", "xxxxxxx/xxx1xxx/xx3..xx/x....-x/xx2.4xx/xxx5xxx/xxxxxxx"},
      {17, "123456", "xxxxxxxx/xxxx5.xx/xxxx..xx/xxx.-4xx/xx..2.xx/x63x..1x/xxxx.xxx/xxxxxxxx"},
      {18, "1234", "xxxxxxxx/xxxxxxxx/x.....]x/xxxx1.xx/xxxx[3xx/xxxx42xx/xxxxxxxx/xxxxxxxx"},
      {19, "1234567", "xxxxxxxxx/xxx1..xxx/xxx...xxx/x52.-.x-x/x....37.x/x.x.....x/xxx...xxx/xxx4.6xxx/xxxxxxxxx"},
      {20, "12345", "xxxxxxxxx/xxx..x3.x/xxx..x.xx/x1.-.x.xx/x.......x/xx.x-..4x/xx.x..xxx/x.2x.5xxx/xxxxxxxxx"},
      {80, "123456789", "xxxxxxxxxxx/x....-....x/x..-...-..x/x......1..x/x...-2x...x/x....]....x/x...x4-...x/x........6x/x.8-...-9[x/x5.3.....7x/xxxxxxxxxxx"},
      {159, "12345678", "xxxxxxxxxxx/x.........x/x.........x/x.x.....x.x/x.x5x.x.x.x/x.xx4x6x7.x/x...[2]8..x/x..x-x-x..x/x...9-1...x/xxxxx3xxxxx/xxxxxxxxxxx"},
  };
  return levels;
}

// The given stage of a level number, or nothing when the level is authored.
inline const GivenLevel* FindGivenLevel(int level) {
  // Scans from the front, so the entries need no order and the gaps after 20 and 80 do no harm;
  // were a number listed twice, the first would win.
  for (const GivenLevel& given : GivenLevels())
    if (given.level == level) return &given;
  // Reached for 21 or 0, for instance.
  return nullptr;
}

}  // namespace tolvar
