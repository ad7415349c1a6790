/*
 * Checks that a remembered sign-in token leads back to its account for a limited time, and that
 * strings the issuer did not hand out lead nowhere. The clock is a field the tests move, and the
 * random bytes come from a seeded generator, so runs repeat exactly.
 */
#include "app/remembered_sign_ins.h"

#include <random>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

class RememberedSignInsTest : public ::testing::Test {
 protected:
  std::int64_t now_ = 1767225600;
  std::mt19937 bytes_{7};
  // Issuers given this function draw from the same generator, so each takes the next bytes. It is
  // declared before issuer_, which receives it on construction.
  RememberedSignIns::RandomBytes random_ = [this](unsigned char* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(bytes_());
  };
  RememberedSignIns issuer_{[this] { return now_; }, random_};
};

TEST_F(RememberedSignInsTest, AnIssuedTokenProvesItsAccountUntilItExpires) {
  const std::string token = issuer_.IssueToken("facebook:ana.maria");
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(issuer_.Verify(token), "facebook:ana.maria");
  EXPECT_EQ(issuer_.Verify(token), "facebook:ana.maria") << "a retried call shows it again";
  // The last second of the lifetime still counts; one second more and the token is refused.
  now_ += SignInIssuer::TOKEN_LIFETIME_SECONDS;
  EXPECT_EQ(issuer_.Verify(token), "facebook:ana.maria");
  now_ += 1;
  EXPECT_EQ(issuer_.Verify(token), std::nullopt) << "expired";
}

TEST_F(RememberedSignInsTest, OnlyTokensItIssuedProveAnything) {
  const std::string token = issuer_.IssueToken("facebook:ana");
  EXPECT_NE(issuer_.IssueToken("facebook:ana"), token) << "each sign-in gets its own";
  RememberedSignIns other{[this] { return now_; }, random_};
  std::string altered = token;
  // Picks a letter that differs from the present one, so the token is really altered even if it
  // began with "a".
  altered[0] = altered[0] == 'a' ? 'b' : 'a';
  for (const std::string& forged : {std::string("facebook:ana"), altered, other.IssueToken("facebook:ana"),
                                    std::string(), token.substr(0, 31)})
    EXPECT_EQ(issuer_.Verify(forged), std::nullopt) << forged;
}

}  // namespace
}  // namespace tolvar
