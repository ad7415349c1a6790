#pragma once
// The flags every program shares, parsed into options; one clear line for anything wrong.
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

struct CommandLine {
  // Each flag takes a value ("--data-dir DIR") unless it is listed in `switches`.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args,
                                          const std::vector<std::string>& valueFlags,
                                          const std::vector<std::string>& switches, std::string& error);
  bool Has(const std::string& flag) const;
  std::string Value(const std::string& flag, const std::string& fallback = "") const;
  std::vector<std::pair<std::string, std::string>> flags;
  std::vector<std::string> positional;
};

}  // namespace tolvar
