// Who a request comes from, behind proxies or not, and what limits per address count.
#include <gtest/gtest.h>

#include "server/client_address.h"

namespace tolvar {
namespace {

TEST(ClientAddress, TheClientIsTheRightmostAddressNoTrustedProxyAdded) {
  const TrustedProxies proxies({*AddressRange::Parse("10.0.0.0/8"), *AddressRange::Parse("::1")});
  struct Case {
    const char* peer;
    const char* forwardedFor;  // null: no header
    const char* client;
  };
  const Case cases[] = {
      {"10.1.2.3", nullptr, "10.1.2.3"},
      {"10.1.2.3", "198.51.100.7", "198.51.100.7"},
      {"10.1.2.3", "6.6.6.6, 198.51.100.7", "198.51.100.7"},           // written by the client: left of it
      {"10.1.2.3", "198.51.100.7, 10.9.9.9", "198.51.100.7"},          // through two proxies
      {"10.1.2.3", "10.9.9.8,10.9.9.9", "10.9.9.8"},                   // all proxies: the farthest
      {"::1", "2001:db8::1", "2001:db8::1"},
      {"10.1.2.3", "not-an-address, 198.51.100.7", "198.51.100.7"},
      {"10.1.2.3", "198.51.100.7, garbage", "10.1.2.3"},               // the proxy passed on no address
      {"192.0.2.1", "198.51.100.7", "192.0.2.1"},                      // not a trusted proxy
  };
  for (const Case& c : cases) {
    const std::string header = c.forwardedFor == nullptr ? "" : c.forwardedFor;
    EXPECT_EQ(proxies.ClientOf(c.peer, c.forwardedFor == nullptr ? nullptr : &header), c.client)
        << c.peer << " for " << header;
  }
  const std::string forged = "198.51.100.7";
  EXPECT_EQ(TrustedProxies().ClientOf("10.1.2.3", &forged), "10.1.2.3");  // none trusted
}

TEST(ClientAddress, RangesAndLimitKeys) {
  for (const char* bad : {"", "10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/8x", "example.org", "1.2.3.4/-1"}) {
    EXPECT_FALSE(AddressRange::Parse(bad)) << bad;
  }
  const AddressRange ten = *AddressRange::Parse("10.0.0.0/8");
  EXPECT_TRUE(ten.Contains(*IpAddress::Parse("10.255.0.1")));
  EXPECT_FALSE(ten.Contains(*IpAddress::Parse("11.0.0.1")));
  EXPECT_FALSE(ten.Contains(*IpAddress::Parse("::a00:1")));  // not the IPv4 address
  EXPECT_TRUE(AddressRange::Parse("::/0")->Contains(*IpAddress::Parse("1.2.3.4")));
  EXPECT_EQ(LimitKeyOf("2001:db8:1:2:aaaa::5"), "2001:db8:1:2::/64");
  EXPECT_EQ(LimitKeyOf("2001:db8:1:2:bbbb::9"), "2001:db8:1:2::/64");
  EXPECT_EQ(LimitKeyOf("203.0.113.4"), "203.0.113.4");
  EXPECT_EQ(HostPortText("::1", 80), "[::1]:80");
  EXPECT_EQ(HostPortText("127.0.0.1", 80), "127.0.0.1:80");
}

}  // namespace
}  // namespace tolvar
