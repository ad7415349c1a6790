#include "wire/sigv4.h"

#include <gtest/gtest.h>

#include "platform/crypto.h"

namespace tolvar {
namespace {

// The published test-suite cases get-vanilla and post-vanilla.
constexpr std::string_view SECRET = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
const CredentialScope SCOPE{"20150830", "us-east-1", "service"};
constexpr std::string_view DATE = "20150830T123600Z";

RequestToSign Vanilla(const char* method) {
  return {method, "/", {}, {{"Host", "example.amazonaws.com"}, {"X-Amz-Date", std::string(DATE)}}, ""};
}

TEST(SigV4, PublishedVanillaVectors) {
  const std::vector<std::string> names{"host", "x-amz-date"};
  const std::string get = CanonicalRequest(Vanilla("GET"), names);
  EXPECT_EQ(get, "GET\n/\n\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n\nhost;x-amz-date\n"
                 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(Sha256(get)), "bb579772317eb040ac9ed261061d46c1f17a8133879d6129b6e1c25292927e63");
  EXPECT_EQ(SignatureOf(SECRET, DATE, SCOPE, get), "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
  EXPECT_EQ(SignatureOf(SECRET, DATE, SCOPE, CanonicalRequest(Vanilla("POST"), names)),
            "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b");
}

TEST(SigV4, SignProducesTheVectorAndItsAuthorizationParsesBack) {
  RequestToSign request{"GET", "/", {}, {{"Host", "example.amazonaws.com"}}, ""};
  const std::int64_t at = *ParseAmzDate(DATE);
  Sign(request, {"AKIDEXAMPLE", std::string(SECRET), "", 0}, "us-east-1", "service", at);
  const std::string* header = request.Header("authorization");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(*header,
            "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
            "SignedHeaders=host;x-amz-date, Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
  const auto parsed = ParseAuthorization(*header);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->accessKeyId, "AKIDEXAMPLE");
  EXPECT_EQ(parsed->scope.Text(), SCOPE.Text());
  EXPECT_EQ(parsed->signedHeaders, (std::vector<std::string>{"host", "x-amz-date"}));
  EXPECT_EQ(AmzDate(at), DATE);
}

TEST(SigV4, CanonicalFormTrimsValuesSortsQueryAndEncodesPaths) {
  RequestToSign request{"POST", "/a b/c", {{"z", "1"}, {"a", "x y"}}, {{"X-Amz-Target", "  T   one  "}}, "{}"};
  const std::string canonical = CanonicalRequest(request, {"x-amz-target"});
  EXPECT_EQ(canonical.substr(0, canonical.find("\n\n")),
            "POST\n/a%2520b/c\na=x%20y&z=1\nx-amz-target:T one");
}

TEST(SigV4, MalformedAuthorizationAndDatesAreRecognised) {
  for (const char* header : {"", "AWS4-HMAC-SHA256", "Bearer x", "AWS4-HMAC-SHA256 Credential=a/b/c/d/aws4_request",
                             "AWS4-HMAC-SHA256 Credential=a/b/c/d/x, SignedHeaders=host, Signature=0",
                             "AWS4-HMAC-SHA256 Credential=a/b/c/d/aws4_request, SignedHeaders=x-amz-date;host, Signature=0",
                             "AWS4-HMAC-SHA256 Credential=a/b/c/d/aws4_request, SignedHeaders=Host, Signature=0",
                             "AWS4-HMAC-SHA256 Credential=a/b/c/d/aws4_request, Credential=a, SignedHeaders=host, Signature=0"}) {
    EXPECT_FALSE(ParseAuthorization(header)) << header;
  }
  for (const char* date : {"", "20150830", "20150830T123600", "2015083OT123600Z", "20151330T123600Z"}) {
    EXPECT_FALSE(ParseAmzDate(date)) << date;
  }
}

}  // namespace
}  // namespace tolvar
