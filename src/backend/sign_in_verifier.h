#pragma once
// Turns the token that a sign-in produced into the account id it proves. The backend links
// only ids that come out of here, so naming someone's id takes over nothing.
#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

class SignInVerifier {
 public:
  virtual ~SignInVerifier() = default;
  // The verified account id, or nothing when the token proves nothing.
  virtual std::optional<std::string> Verify(std::string_view token) const = 0;
};

// Verifies nothing: for a backend with no sign-in service behind it.
class NoSignIn : public SignInVerifier {
 public:
  std::optional<std::string> Verify(std::string_view) const override { return std::nullopt; }
};

}  // namespace tolvar
