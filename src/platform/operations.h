#pragma once
// One registry of named operations ("GameManager.PauseGame"), called by scene buttons and
// playtests alike. Arguments arrive as texts and are converted to the parameter types.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/behaviour.h"

namespace tolvar {

class Scene;

namespace detail {
template <class T>
std::optional<std::decay_t<T>> ConvertArg(const std::string& text);
}

class Operations {
 public:
  // Runs the operation on `target` with `args`; with no target, only checks the arguments.
  using Invoker = std::function<bool(Behaviour* target, const std::vector<std::string>&, std::string& error)>;

  template <class C, class R, class... P>
  void Add(std::string_view name, R (C::*method)(P...)) {
    Register<C, P...>(name, [method](C& self, auto&&... args) { (self.*method)(args...); });
  }

  // Runs "Class.Operation arg arg" on the behaviour of that class on `context` or one of its
  // parents, else on the scene's live instance of the class. False with a reason otherwise.
  bool Call(Scene& scene, std::string_view call, GameObject* context, std::string& error) const;
  // Runs `operation` (no class prefix) of the behaviour `target` with `args`.
  bool CallOn(Behaviour& target, std::string_view operation, const std::vector<std::string>& args,
              std::string& error) const;
  bool Has(std::string_view className, std::string_view operation) const;
  // Why "Class.Operation args" could never run (no such operation, a wrong count or kind of
  // argument); nothing when it is well formed. Scenes check their buttons with it at load.
  std::optional<std::string> Check(std::string_view call) const;

 private:
  // The operation a call names, its class and its argument words; nothing (and why) when
  // the call is malformed or names no operation.
  const Invoker* Parse(std::string_view call, std::string& className, std::vector<std::string>& args,
                       std::string& error) const;
  template <class C, class... P, class F>
  void Register(std::string_view name, F body) {
    const std::string key = std::string(C::kClassName) + "." + std::string(name);
    entries_[key] = [body](Behaviour* b, const std::vector<std::string>& args, std::string& error) {
      C* self = nullptr;
      if (b && !(self = dynamic_cast<C*>(b))) return (error = "wrong object for operation", false);
      if (args.size() != sizeof...(P)) {
        error = "expects " + std::to_string(sizeof...(P)) + " argument(s), got " + std::to_string(args.size());
        return false;
      }
      return Apply<C, P...>(self, body, args, error, std::index_sequence_for<P...>{});
    };
  }
  template <class C, class... P, class F, size_t... I>
  static bool Apply(C* self, F& body, const std::vector<std::string>& args, std::string& error,
                    std::index_sequence<I...>) {
    std::tuple<std::optional<std::decay_t<P>>...> converted{detail::ConvertArg<P>(args[I])...};
    bool ok = true;
    ((std::get<I>(converted) ? void() : (ok = false, error = "bad argument '" + args[I] + "'", void())), ...);
    if (!ok) return false;
    if (self) body(*self, *std::get<I>(converted)...);
    return true;
  }

  std::map<std::string, Invoker, std::less<>> entries_;
};

// Splits "Class.Operation a "b c"" into words, as playtests and buttons write them.
std::vector<std::string> SplitCallWords(std::string_view text, std::string* error = nullptr);

namespace detail {
std::optional<long long> ParseInteger(const std::string& text);
std::optional<double> ParseDecimal(const std::string& text);
template <class T>
std::optional<std::decay_t<T>> ConvertArg(const std::string& text) {
  using V = std::decay_t<T>;
  if constexpr (std::is_same_v<V, bool>) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
  } else if constexpr (std::is_integral_v<V>) {
    auto v = ParseInteger(text);
    return v && std::in_range<V>(*v) ? std::optional<V>(V(*v)) : std::nullopt;
  } else if constexpr (std::is_floating_point_v<V>) {
    auto v = ParseDecimal(text);
    return v ? std::optional<V>(V(*v)) : std::nullopt;
  } else {
    static_assert(std::is_same_v<V, std::string>, "operation parameters are bool, numbers or texts");
    return text;
  }
}
}  // namespace detail

}  // namespace tolvar
