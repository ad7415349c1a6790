#pragma once
// Who a request comes from. Behind a reverse proxy every connection is the proxy's, so the
// client is read from X-Forwarded-For, but only through proxies the operator named: each
// proxy appends the address it saw, and the rightmost address that is not a trusted
// proxy is the client (whatever a client writes there itself stays to the left of it).
// Limits per address count an IPv6 /64 as one address: one home or phone holds a whole
// /64, and would otherwise have 2^64 addresses to spread a flood over.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// An IPv4 or IPv6 address as 16 bytes (IPv4 as an IPv4-mapped IPv6 address).
struct IpAddress {
  std::array<std::uint8_t, 16> bytes{};
  static std::optional<IpAddress> Parse(std::string_view text);
  bool ipv4() const;
};

// An address range in CIDR notation ("10.0.0.0/8", "::1/128"; a lone address is one
// address).
struct AddressRange {
  IpAddress base;
  int prefixBits = 128;  // of the 16-byte form
  static std::optional<AddressRange> Parse(std::string_view text);
  bool Contains(const IpAddress& address) const;
};

class TrustedProxies {
 public:
  TrustedProxies() = default;
  explicit TrustedProxies(std::vector<AddressRange> ranges) : ranges_(std::move(ranges)) {}

  bool Trusts(std::string_view address) const;
  // The client of a connection from `peer` whose request carried `forwardedFor` (the
  // X-Forwarded-For headers joined by commas; null when none came).
  std::string ClientOf(const std::string& peer, const std::string* forwardedFor) const;

 private:
  std::vector<AddressRange> ranges_;
};

// The key limits per address count `address` under: an IPv6 address's /64, anything
// else as it is.
std::string LimitKeyOf(const std::string& address);

// HOST:PORT as written in a URL: an IPv6 host in brackets.
std::string HostPortText(const std::string& host, int port);

}  // namespace tolvar
