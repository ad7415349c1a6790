/*
 * Splits a program's arguments into flags and positional words, then reads typed values back out.
 * Parse checks only flag names and keeps each value as raw text, so a malformed number comes to
 * light when Integer or Decimal is asked for it. Failure is an empty optional plus a sentence in
 * `error`. Success leaves `error` untouched, so callers must test the optional.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>

namespace tolvar {

// from_chars stops at the first character it can't use, so "12x" is caught by comparing `end` with
// the end of the text. Leading spaces and a plus sign are refused, and a number too large for long
// long comes back as an error.
std::optional<long long> WholeNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args,
                                              const std::vector<std::string>& valueFlags,
                                              const std::vector<std::string>& switches, std::string& error) {
  CommandLine cl;
  auto known = [](const std::vector<std::string>& list, const std::string& f) {
    return std::find(list.begin(), list.end(), f) != list.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Single-dash words such as "-5" count as positional, and so does a bare "--", which does not
    // stop later arguments from being read as flags.
    if (a.rfind("--", 0) != 0 || a == "--") {
      cl.positional.push_back(a);
      continue;
    }
    std::string flag = a, value;
    const size_t eq = a.find('=');
    const bool inlineValue = eq != std::string::npos;
    // Cuts at the first '=' only, so "--a=b=c" gives the value "b=c".
    if (inlineValue) flag = a.substr(0, eq), value = a.substr(eq + 1);
    // A switch written with "=" doesn't match here and, unless it is also a value flag, ends as an
    // unknown flag.
    if (known(switches, flag) && !inlineValue) {
      cl.flags.emplace_back(flag, "");
    } else if (known(valueFlags, flag)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) return (error = flag + " needs a value", std::nullopt);
        // Takes the next argument whatever it looks like, even one starting with "--", and moves
        // `i` so that the loop skips it.
        value = args[++i];
      }
      cl.flags.emplace_back(flag, value);
    } else {
      return (error = "unknown flag " + flag + " (see --help)", std::nullopt);
    }
  }
  return cl;
}

bool CommandLine::Has(const std::string& flag) const {
  return std::any_of(flags.begin(), flags.end(), [&](auto& f) { return f.first == flag; });
}

std::string CommandLine::Value(const std::string& flag, const std::string& fallback) const {
  // Searched from the back, so the last of several repeated flags wins.
  for (auto it = flags.rbegin(); it != flags.rend(); ++it)
    if (it->first == flag) return it->second;
  return fallback;
}

std::optional<long long> CommandLine::Integer(const std::string& flag, long long fallback, long long low,
                                             long long high, std::string& error) const {
  // The fallback is returned without a range check, so it may lie outside `low` to `high` to mark
  // an absent flag.
  if (!Has(flag)) return fallback;
  const std::string text = Value(flag);
  const std::optional<long long> value = WholeNumber(text, low, high);
  if (!value)
    error = flag + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
            text + "'";
  return value;
}

std::optional<double> CommandLine::Decimal(const std::string& flag, double fallback, double low, double high,
                                          std::string& error) const {
  if (!Has(flag)) return fallback;
  const std::string text = Value(flag);
  double value = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "nan" parses but fails both comparisons, so it is refused like any value out of range.
  if (!text.empty() && failed == std::errc() && end == text.data() + text.size() && value >= low && value <= high) {
    return value;
  }
  // to_string writes six decimals: 0.500000 is trimmed to "0.5", and 10.000000 first to "10." and
  // then to "10". The point stops the trimming before the zeros of the whole part.
  const auto shown = [](double number) {
    std::string out = std::to_string(number);
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return out;
  };
  error = flag + " must be a number from " + shown(low) + " to " + shown(high) + ", not '" + text + "'";
  return std::nullopt;
}

std::vector<std::string> CommandLine::Values(const std::string& flag) const {
  std::vector<std::string> values;
  for (const auto& [name, value] : flags) {
    if (name == flag) values.push_back(value);
  }
  return values;
}

}  // namespace tolvar
