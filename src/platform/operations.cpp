/*
 * Turns a text call into a method call on a scene object. The text is split into words, the first
 * word selects a registered invoker, and that invoker converts the remaining words and runs the
 * method. Check and Call share the same parsing, and differ in that Check passes no target, so
 * nothing is run. Failures come back as a reason in text.
 */
#include "platform/operations.h"

#include <cerrno>
#include <cstdlib>

#include "platform/scene.h"

namespace tolvar {

std::vector<std::string> SplitCallWords(std::string_view text, std::string* error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // A quotation mark opens a quoted word only at the word's start; in ab"c it is an ordinary
    // character. Quotes also allow an empty argument, since "" still adds a word.
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < text.size()) {
          const char e = text[i++];
          // Backslash n gives a newline; any other escaped character stands for itself, which is
          // how a quotation mark or a backslash is written.
          word += e == 'n' ? '\n' : e;
        } else {
          word += c;
        }
      }
      if (!closed) {
        if (error) *error = "unclosed quotation mark";
        return {};
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool Operations::Has(std::string_view className, std::string_view operation) const {
  return entries_.count(std::string(className) + "." + std::string(operation)) > 0;
}

bool Operations::CallOn(Behaviour& target, std::string_view operation, const std::vector<std::string>& args,
                        std::string& error) const {
  // The lookup uses the target's own class name. The arguments arrive already split, so spaces and
  // quotation marks in them need no escaping.
  auto it = entries_.find(std::string(target.className()) + "." + std::string(operation));
  if (it == entries_.end()) return (error = "no operation " + std::string(target.className()) + "." + std::string(operation), false);
  return it->second(&target, args, error);
}

const Operations::Invoker* Operations::Parse(std::string_view call, std::string& className,
                                             std::vector<std::string>& args, std::string& error) const {
  args = SplitCallWords(call, &error);
  // An empty list means either a splitting error, whose reason is kept, or a call without words.
  if (args.empty()) return (error = error.empty() ? "empty operation" : error, nullptr);
  const std::string name = args.front();
  args.erase(args.begin());
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return (error = "operation '" + name + "' names no class", nullptr);
  className = name.substr(0, dot);
  auto it = entries_.find(name);
  if (it == entries_.end()) return (error = "no operation " + name, nullptr);
  // The pointer stays valid when more operations are added, because map entries do not move.
  return &it->second;
}

std::optional<std::string> Operations::Check(std::string_view call) const {
  std::string className, error;
  std::vector<std::string> args;
  const Invoker* invoke = Parse(call, className, args, error);
  if (invoke && (*invoke)(nullptr, args, error)) return std::nullopt;
  return error;
}

bool Operations::Call(Scene& scene, std::string_view call, GameObject* context, std::string& error) const {
  std::string className;
  std::vector<std::string> words;
  const Invoker* invoke = Parse(call, className, words, error);
  if (!invoke) return false;
  Behaviour* target = nullptr;
  // Searches from the context object upwards, so the nearest behaviour of the class wins over one
  // higher up or elsewhere in the scene.
  for (GameObject* o = context; o && !target; o = o->parent())
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->className() == className) {
        target = b;
        break;
      }
  if (!target) target = scene.FindBehaviour(className);
  if (!target) return (error = "no " + className + " in the scene", false);
  return (*invoke)(target, words, error);
}

namespace detail {
std::optional<long long> ParseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // strtoll reports overflow through errno but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // Text left after the number is refused: "12a" stops at the a. Text without digits stops at its
  // first character and fails the same way.
  if (errno || *end) return std::nullopt;
  return v;
}
std::optional<double> ParseDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // A value out of range for a double, such as "1e400", sets errno and is refused.
  if (errno || *end) return std::nullopt;
  return v;
}
}  // namespace detail

}  // namespace tolvar
