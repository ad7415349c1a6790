// A stage's share code, as a stranger may send it: whatever the text, reading it either
// refuses it or gives a board of the level format whose own code reads back to it, and the
// proof of that board stays within its budget. Half the inputs are taken as the content under
// a check that holds, which random text seldom reaches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/level_format.h"
#include "board/stage_code.h"
#include "fuzz_support.h"
#include "solver/stage_proof.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvar;
  if (size == 0 || size > 512) return 0;
  std::string text(fuzz::AsText(data + 1, size - 1));
  if (data[0] & 1) {
    std::vector<bool> content;
    for (size_t i = 1; i < size && content.size() < 300; ++i)
      for (int b = 7; b >= 0; --b) content.push_back(((data[i] >> b) & 1) != 0);
    text = CodeOfBits(std::move(content));
  }
  const StageCodeReading reading = ReadStageCode(text);
  if (reading.fault != StageCodeFault::kNone) return 0;
  fuzz::Check(FormatViolations(reading.stage.word, reading.stage.board).empty(), "a code gave a board off the format");
  const StageCodeReading again = ReadStageCode(StageCode(reading.stage));
  fuzz::Check(again.fault == StageCodeFault::kNone && again.stage == reading.stage, "a board changed through its code");
  // A small budget keeps each input quick; the bound itself is what is under test.
  (void)solver::ProveStage(reading.stage, 20'000);
  return 0;
}
