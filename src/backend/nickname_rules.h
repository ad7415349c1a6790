#pragma once
// Nickname checks: length in characters (UTF-8 code points), no control characters, a name
// that shows itself (something visible, nothing invisible or turning the text around) and
// that does not pass for one of the service's own; and the case-folded key under which
// uniqueness is kept.
#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

inline constexpr std::size_t NICK_MIN_CHARACTERS = 4;
inline constexpr std::size_t NICK_MAX_CHARACTERS = 12;

enum class NickProblem { Length, ControlCharacter, NotUtf8, InvisibleCharacter, NoVisibleCharacter, Reserved };

// Nothing when the nickname may be used. `generatedName` is the name the service made for
// the player, which reads like its reserved pattern and stays the player's own.
std::optional<NickProblem> CheckNick(std::string_view nick, std::string_view generatedName = {});

// Equal for nicknames that differ only in the case of ASCII, Latin-1, Greek or Cyrillic letters.
std::string NickKey(std::string_view nick);

}  // namespace tolvar
