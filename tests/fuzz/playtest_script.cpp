// The playtest parser: any text is a script or names the line that is wrong, and a script
// it accepts has every line accounted for.
#include <cstddef>
#include <cstdint>

#include "harness/playtest_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvar;
  const std::string_view text = fuzz::AsText(data, size);
  ScriptProblem problem;
  const std::optional<PlaytestScript> script = ParsePlaytestScript(text, problem);
  if (!script) {
    fuzz::Check(problem.line >= 1 && !problem.reason.empty(), "a refused script names no line or reason");
    return 0;
  }
  int previous = 0;
  for (const auto* part : {&script->setup, &script->running})
    for (const ScriptCommand& command : *part) {
      fuzz::Check(command.line >= 1, "a command without its line");
      if (part == &script->running) {
        fuzz::Check(command.line > previous, "running commands out of their order");
        previous = command.line;
      }
    }
  return 0;
}
