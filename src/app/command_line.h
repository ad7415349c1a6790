#pragma once
// The flags every program shares, parsed into options; one clear line for anything wrong.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// The whole of `text` as a whole number from `low` to `high`; nothing for anything else.
std::optional<long long> WholeNumber(std::string_view text, long long low, long long high);

struct CommandLine {
  // Each flag takes a value ("--data-dir DIR") unless it is listed in `switches`.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args,
                                          const std::vector<std::string>& valueFlags,
                                          const std::vector<std::string>& switches, std::string& error);
  bool Has(const std::string& flag) const;
  std::string Value(const std::string& flag, const std::string& fallback = "") const;
  // The flag's value (`fallback` when it is not given) as a WholeNumber from `low` to
  // `high`; otherwise nothing, and `error` says which flag wanted what.
  std::optional<long long> Integer(const std::string& flag, long long fallback, long long low, long long high,
                                   std::string& error) const;
  // The same for a number that may have a fraction ("0.5").
  std::optional<double> Decimal(const std::string& flag, double fallback, double low, double high,
                                std::string& error) const;
  // Every value of a flag that may be given more than once, in order.
  std::vector<std::string> Values(const std::string& flag) const;
  std::vector<std::pair<std::string, std::string>> flags;
  std::vector<std::string> positional;
};

}  // namespace tolvar
