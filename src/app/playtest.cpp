#include "app/playtest.h"

#include <ostream>

namespace tolvar {

int RunPlaytest(const std::filesystem::path& script, const GameOptions&, std::ostream& out) {
  out << "playtest: " << script.string() << ": not available yet\n";
  return 2;
}

}  // namespace tolvar
