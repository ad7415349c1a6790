#include "server/client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tolvar {
namespace {

constexpr std::array<std::uint8_t, 12> IPV4_MAPPED = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
constexpr int IPV4_MAPPED_BITS = 96;
constexpr int IPV6_NETWORK_BITS = 64;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
  // A proxy may write an IPv6 address in brackets, as in a URL.
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  const std::string copy(text);
  IpAddress address;
  in_addr v4{};
  if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
    std::copy(IPV4_MAPPED.begin(), IPV4_MAPPED.end(), address.bytes.begin());
    std::memcpy(address.bytes.data() + IPV4_MAPPED.size(), &v4, sizeof v4);
    return address;
  }
  if (::inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) return address;
  return std::nullopt;
}

bool IpAddress::ipv4() const { return std::equal(IPV4_MAPPED.begin(), IPV4_MAPPED.end(), bytes.begin()); }

std::optional<AddressRange> AddressRange::Parse(std::string_view text) {
  const std::size_t slash = text.find('/');
  const auto base = IpAddress::Parse(text.substr(0, slash));
  if (!base) return std::nullopt;
  const int most = base->ipv4() ? 32 : 128;
  int bits = most;
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
    if (failed != std::errc() || end != digits.data() + digits.size() || digits.empty() || bits < 0 || bits > most) {
      return std::nullopt;
    }
  }
  return AddressRange{*base, base->ipv4() ? bits + IPV4_MAPPED_BITS : bits};
}

bool AddressRange::Contains(const IpAddress& address) const {
  for (int bit = 0; bit < prefixBits; ++bit) {
    const int byte = bit / 8;
    const auto mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
    if ((base.bytes[byte] & mask) != (address.bytes[byte] & mask)) return false;
  }
  return true;
}

bool TrustedProxies::Trusts(std::string_view address) const {
  if (ranges_.empty()) return false;
  const auto parsed = IpAddress::Parse(address);
  return parsed && std::any_of(ranges_.begin(), ranges_.end(),
                               [&](const AddressRange& range) { return range.Contains(*parsed); });
}

std::string TrustedProxies::ClientOf(const std::string& peer, const std::string* forwardedFor) const {
  if (forwardedFor == nullptr || !Trusts(peer)) return peer;
  // From the right: each hop a trusted proxy vouches for; the first one not trusted is
  // the client. What is not an address ends the walk at the proxy that passed it on.
  std::string client = peer;
  std::string_view rest = *forwardedFor;
  while (!rest.empty()) {
    const std::size_t comma = rest.rfind(',');
    const std::string_view hop = Trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    const auto address = IpAddress::Parse(hop);
    if (!address) break;
    client = std::string(hop);
    if (!Trusts(hop)) break;
  }
  return client;
}

std::string LimitKeyOf(const std::string& address) {
  const auto parsed = IpAddress::Parse(address);
  if (!parsed || parsed->ipv4()) return address;
  IpAddress network = *parsed;
  std::fill(network.bytes.begin() + IPV6_NETWORK_BITS / 8, network.bytes.end(), 0);
  char text[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET6, network.bytes.data(), text, sizeof text);
  return std::string(text) + "/64";
}

std::string HostPortText(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace tolvar
