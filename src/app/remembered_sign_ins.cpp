/*
 * Hands out random sign-in tokens and checks them against the map in memory. Expired entries leave
 * the map only when another token is issued, so a check tests the expiry itself.
 */
#include "app/remembered_sign_ins.h"

namespace tolvar {

std::string RememberedSignIns::IssueToken(std::string_view account) const {
  const std::int64_t now = now_();
  std::erase_if(issued_, [now](const auto& entry) { return now > entry.second.expiresAt; });
  unsigned char bytes[16];
  random_(bytes, sizeof bytes);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  // High four bits first: byte 0xAF gives "af".
  for (const unsigned char b : bytes) token.append({kDigits[b >> 4], kDigits[b & 15]});
  issued_[token] = {std::string(account), now + TOKEN_LIFETIME_SECONDS};
  return token;
}

std::optional<std::string> RememberedSignIns::Verify(std::string_view token) const {
  const auto it = issued_.find(token);
  if (it == issued_.end() || now_() > it->second.expiresAt) return std::nullopt;
  return it->second.account;
}

}  // namespace tolvar
