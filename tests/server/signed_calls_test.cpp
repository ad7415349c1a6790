#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/sqlite_store.h"
#include "platform/durable_file.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "wire/blocking_cloud.h"
#include "server_harness.h"

namespace tolvar {
namespace {

using nlohmann::json;

// Members are built in declaration order and destroyed in reverse: the database file lies in the
// folder and the server uses the store, so folder_, store_ and server_ must stay in this order.
// The same store_ fills both of the server's store arguments.
class SignedCallsTest : public ::testing::Test {
 protected:
  SignedCallsTest() : store_(folder_.path() / "tolvar.db"), server_(store_, store_) {}

  // The name picks the identity file, so two clients with one name are the same player. The clock
  // callback reads server_.clock whenever it is called, so moving that clock moves the client's
  // time too. It captures this, so the client must not outlive the fixture.
  std::unique_ptr<BlockingCloud> Player(const std::string& name) {
    return std::make_unique<BlockingCloud>(*CloudEndpoints::ForServer(server_.url(), TEST_POOL),
                                           folder_.path() / (name + ".identity"), std::chrono::seconds(5),
                                           [this] { return server_.clock.load() + clientSkew_; });
  }

  HttpReply Raw(const std::string& path, HttpHeaders headers, const std::string& body) {
    headers.insert(headers.begin(), {"Host", Endpoint::Parse(server_.url())->host});
    return connection_.Post(server_.url() + path, headers, body);
  }

  // Gets credentials in two unsigned calls, the first for an identity in the test pool and the
  // second for that identity's keys. A reply that is not JSON makes json::parse throw, which fails
  // the test.
  AwsCredentials Credentials() {
    const HttpReply id = Raw("/", {{"X-Amz-Target", "AWSCognitoIdentityService.GetId"}},
                             json{{"IdentityPoolId", TEST_POOL}}.dump());
    const HttpReply got = Raw("/", {{"X-Amz-Target", "AWSCognitoIdentityService.GetCredentialsForIdentity"}},
                              json{{"IdentityId", json::parse(id.body)["IdentityId"]}}.dump());
    const json c = json::parse(got.body)["Credentials"];
    return {c["AccessKeyId"], c["SecretKey"], c["SessionToken"], c["Expiration"]};
  }

  // A tolvar-user call for `uid`, signed at the server's time plus `skew`.
  RequestToSign SignedUserCall(const AwsCredentials& credentials, const std::string& uid, std::int64_t skew = 0) {
    const InvokeRequest call = Func::GetUserRequest(uid, "");
    RequestToSign request{"POST",
                          "/2015-03-31/functions/" + call.functionName + "/invocations",
                          {},
                          {{"Host", Endpoint::Parse(server_.url())->host}, {"Content-Type", "application/json"}},
                          call.payload};
    // Signing comes last because it covers the path, headers and body; anything changed later no
    // longer fits the signature. Sign adds its own headers for the date, the session token and the
    // authorization.
    Sign(request, credentials, "ap-northeast-2", "lambda", server_.clock.load() + skew);
    return request;
  }
  HttpReply Send(const RequestToSign& request) {
    return connection_.Post(server_.url() + request.path, request.headers, request.body);
  }

  TestFolder folder_;
  SqliteStore store_;
  RunningServer server_;
  HttpConnection connection_;
  std::int64_t clientSkew_ = 0;
};

// A missing header gives an empty string, so a comparison with an expected type fails as a normal
// mismatch instead of following a null pointer.
std::string ErrorType(const HttpReply& reply) {
  const std::string* type = reply.Header("x-amzn-errortype");
  return type == nullptr ? "" : *type;
}

TEST_F(SignedCallsTest, APlayerKeepsItsIdentityAndItsUidAcrossRestarts) {
  const Entity::User first =
      *FromJson<Entity::User>(Player("alice")->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload).body).value;
  EXPECT_EQ(first.uid, "A1");
  // The identity file holds the bare id that the server's pool issued.
  EXPECT_TRUE(server_.pool().IsIssued(*ReadFile(folder_.path() / "alice.identity")));
  // The same data folder is the same player; another device is not.
  const CloudAnswer again = Player("alice")->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(*FromJson<Entity::User>(again.body).value, first);
  // The first call bound A1 to alice's identity, so a valid signature from mallory is not enough.
  const CloudAnswer other = Player("mallory")->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload);
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.error, "AccessDenied: uid: this account belongs to another player");
}

TEST_F(SignedCallsTest, AlteringAnySignedPartIsRefused) {
  const AwsCredentials credentials = Credentials();
  const RequestToSign good = SignedUserCall(credentials, "A1");
  // The untouched request has to pass first; otherwise the refusals below would prove nothing
  // about the alterations.
  ASSERT_EQ(Send(good).status, 200);

  struct Alteration {
    const char* what;
    std::function<void(RequestToSign&)> change;
    const char* errorType;
  };
  // Finds a header whatever the case of its name, since the requests mix spellings such as
  // Authorization and x-amz-date. It returns a reference into the request, so assigning through it
  // edits that request. An absent header throws, so an alteration cannot silently do nothing. The
  // cast to unsigned char keeps std::tolower defined for negative char values.
  auto header = [](RequestToSign& r, const char* name) -> std::string& {
    for (auto& [n, v] : r.headers) {
      std::string lower = n;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == name) return v;
    }
    throw std::logic_error(name);
  };
  // XOR with 1 flips the lowest bit, which always gives another character: '0' becomes '1' and '9'
  // becomes '8'. Index 14 of a date such as 20150830T123600Z is the last digit of the seconds, so
  // the date stays well formed and moves by one second, and the signature is what no longer fits.
  // A wrong token or key id gives UnrecognizedClientException instead, as does a missing token.
  const Alteration alterations[] = {
      {"body", [](RequestToSign& r) { r.body = Func::GetUserRequest("A2", "").payload; }, "InvalidSignatureException"},
      {"path", [](RequestToSign& r) { r.path = "/2015-03-31/functions/tolvar-leaderboard/invocations"; },
       "InvalidSignatureException"},
      {"content type", [&](RequestToSign& r) { header(r, "content-type") = "text/plain"; }, "InvalidSignatureException"},
      {"date", [&](RequestToSign& r) { header(r, "x-amz-date")[14] ^= 1; }, "InvalidSignatureException"},
      {"signature", [&](RequestToSign& r) { header(r, "authorization").back() ^= 1; }, "InvalidSignatureException"},
      {"token", [&](RequestToSign& r) { header(r, "x-amz-security-token").back() ^= 1; }, "UnrecognizedClientException"},
      {"access key", [&](RequestToSign& r) {
         std::string& a = header(r, "authorization");
         // "Credential=" is 11 characters long, so offset 15 is the fifth character of the access
         // key id; the scope after it is untouched.
         a[a.find("Credential=") + 15] ^= 1;
       }, "UnrecognizedClientException"},
      {"scope service", [&](RequestToSign& r) {
         std::string& a = header(r, "authorization");
         // The 8 characters replaced are "/lambda/" with both slashes, so the credential keeps its
         // five parts and just names another service.
         a.replace(a.find("/lambda/"), 8, "/dynamodb/");
       }, "InvalidSignatureException"},
      {"unsigned x-amz header", [](RequestToSign& r) { r.headers.emplace_back("X-Amz-Extra", "1"); },
       "InvalidSignatureException"},
      {"no authorization", [](RequestToSign& r) {
         // This comparison is case-sensitive and relies on the spelling Sign uses; with another
         // spelling nothing would be removed and the call would be accepted.
         std::erase_if(r.headers, [](const auto& h) { return h.first == "Authorization"; });
       }, "MissingAuthenticationTokenException"},
      {"no token", [](RequestToSign& r) {
         std::erase_if(r.headers, [](const auto& h) { return h.first == "x-amz-security-token"; });
       }, "UnrecognizedClientException"},
  };
  for (const Alteration& alteration : alterations) {
    // Each case starts from a fresh copy, so one alteration never carries into the next.
    RequestToSign altered = good;
    alteration.change(altered);
    const HttpReply reply = Send(altered);
    EXPECT_EQ(reply.status, 403) << alteration.what;
    EXPECT_EQ(ErrorType(reply), alteration.errorType) << alteration.what << ": " << reply.body;
  }
  // The altered body asked for A2, so the absent row shows that the refused call left nothing in
  // the store.
  EXPECT_EQ(store_.GetItem("A2", "info"), std::nullopt);
}

TEST_F(SignedCallsTest, ExpiredCredentialsAndSkewedClocksAreRefused) {
  const AwsCredentials credentials = Credentials();
  EXPECT_EQ(credentials.expiration, server_.clock.load() + CREDENTIAL_SECONDS);
  // One second inside the limit passes in both directions and one second beyond it fails below;
  // the exact limit itself is not tested.
  EXPECT_EQ(Send(SignedUserCall(credentials, "A1", MAX_CLOCK_SKEW_SECONDS - 1)).status, 200);
  EXPECT_EQ(Send(SignedUserCall(credentials, "A1", -MAX_CLOCK_SKEW_SECONDS + 1)).status, 200);
  for (const std::int64_t skew : {MAX_CLOCK_SKEW_SECONDS + 1, -MAX_CLOCK_SKEW_SECONDS - 1}) {
    const HttpReply late = Send(SignedUserCall(credentials, "A1", skew));
    EXPECT_EQ(late.status, 403);
    EXPECT_EQ(ErrorType(late), "InvalidSignatureException");
    EXPECT_NE(late.body.find("Signature expired"), std::string::npos) << late.body;
  }
  // A request signed in time and replayed later than the skew allows.
  const RequestToSign signedNow = SignedUserCall(credentials, "A1");
  // The signature is unchanged, but it is now one second older than the limit.
  server_.clock += MAX_CLOCK_SKEW_SECONDS + 1;
  EXPECT_EQ(ErrorType(Send(signedNow)), "InvalidSignatureException");

  // The clock now stands MAX_CLOCK_SKEW_SECONDS + 1 past the credentials' expiration. The call is
  // signed at the new time, so its date is fine and the expired credentials are the reason for the
  // refusal.
  server_.clock += CREDENTIAL_SECONDS;
  EXPECT_EQ(ErrorType(Send(SignedUserCall(credentials, "A1"))), "ExpiredTokenException");
}

TEST_F(SignedCallsTest, TheClientRefreshesCredentialsBeforeTheyExpire) {
  auto alice = Player("alice");
  ASSERT_TRUE(alice->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload).ok);
  server_.clock += CREDENTIAL_SECONDS - 60;  // within the refresh margin
  const CloudAnswer later = alice->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload);
  EXPECT_TRUE(later.ok) << later.error;
  // Ten lifetimes later the first credentials are long expired, so the call needs new ones, and
  // for the same identity, since A1 belongs to it.
  server_.clock += 10 * CREDENTIAL_SECONDS;
  EXPECT_TRUE(alice->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload).ok);
}

TEST_F(SignedCallsTest, TableCallsOnTheWireActForTheSignedIdentityOnly) {
  auto alice = Player("alice");
  auto bob = Player("bob");
  const auto user = FromJson<Entity::User>(alice->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload).body);
  ASSERT_TRUE(user);
  ASSERT_TRUE(bob->Invoke("tolvar-user", Func::GetUserRequest("B1", "").payload).ok);

  Entity::Info info = Entity::UserToInfo(*user.value);
  info.coin = 321;
  info.pgs = 2;
  info.grd = "0,2";
  const CloudAnswer saved = alice->PutItem(ToJson(info));
  ASSERT_TRUE(saved.ok) << saved.error;
  const CloudAnswer read = alice->GetItem("A1", "info");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(FromJson<Entity::Info>(read.body).value->coin, 321);
  EXPECT_EQ(FromJson<Entity::Info>(read.body).value->grd, "0,2");
  // A row that was never written reads as an empty body.
  EXPECT_EQ(alice->GetItem("A1", "lb5").body, "");
  // Bob may read this row although it is not under his own uid.
  EXPECT_EQ(FromJson<Entity::ServiceInfo>(bob->GetItem("admin", "serviceInfo").body).value->ctg, "serviceInfo");

  // Ownership of A1 is the ground for the refusals that follow, not the form or signature of bob's
  // calls. The read at the end shows that 999999 did not replace alice's 321.
  info.coin = 999999;
  EXPECT_EQ(bob->PutItem(ToJson(info)).error, "AccessDeniedException: uid: this account belongs to another player");
  EXPECT_EQ(bob->GetItem("A1", "info").error, "AccessDeniedException: uid: this account belongs to another player");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(bob->PutItem(ToJson(Entity::Record{"A1", "lb1", "x", 1.0f})).error.rfind("AccessDeniedException", 0), 0u);
  // Functions report AccessDenied where table calls report AccessDeniedException.
  EXPECT_EQ(bob->Invoke("tolvar-score-to-cache", Func::GetScoreToCache_Record("A1", "lb1", "x", "1").payload).error,
            "AccessDenied: uid: this account belongs to another player");
  EXPECT_EQ(FromJson<Entity::Info>(alice->GetItem("A1", "info").body).value->coin, 321);
}

TEST_F(SignedCallsTest, MalformedRequestsGetTheServiceErrorAndTheServerGoesOn) {
  const std::string host = Endpoint::Parse(server_.url())->host;
  // A status of 0 means that more than one outcome is accepted. inBody is looked for in the error
  // type and the body together, and an empty one always matches.
  struct Bad {
    const char* what;
    std::string path;
    HttpHeaders headers;
    std::string body;
    long status;
    const char* inBody;
  };
  // The oversized body comes without a signature and still gets 413, so its size is judged before
  // its authorization. maxBodyBytes + 1 is the smallest body over the limit.
  const Bad requests[] = {
      {"unknown target", "/", {{"X-Amz-Target", "Nothing.Here"}}, "{}", 400, "UnknownOperationException"},
      {"identity body not JSON", "/", {{"X-Amz-Target", "AWSCognitoIdentityService.GetId"}}, "{", 400,
       "InvalidParameterException"},
      {"another pool", "/", {{"X-Amz-Target", "AWSCognitoIdentityService.GetId"}}, R"({"IdentityPoolId":"x:y"})", 400,
       "ResourceNotFoundException"},
      {"made-up identity", "/", {{"X-Amz-Target", "AWSCognitoIdentityService.GetCredentialsForIdentity"}},
       R"({"IdentityId":"ap-northeast-2:00000000-0000-0000-0000-000000000000"})", 400, "ResourceNotFoundException"},
      {"logins", "/", {{"X-Amz-Target", "AWSCognitoIdentityService.GetId"}},
       R"({"IdentityPoolId":"ap-northeast-2:tolvar-test","Logins":{"accounts.google.com":"t"}})", 400,
       "NotAuthorizedException"},
      {"unsigned table call", "/", {{"X-Amz-Target", "DynamoDB_20120810.GetItem"}}, "{}", 403,
       "MissingAuthenticationTokenException"},
      {"garbage authorization", "/2015-03-31/functions/tolvar-user/invocations", {{"Authorization", "AWS4-HMAC-SHA256 ,,=="}},
       "{}", 403, "IncompleteSignatureException"},
      {"body too large", "/2015-03-31/functions/tolvar-user/invocations", {},
       std::string(HttpLimits{}.maxBodyBytes + 1, 'x'), 413, ""},
      {"header too large", "/", {{"X-Amz-Target", std::string(20000, 'y')}}, "{}", 0, ""},
      {"unknown path", "/nothing", {}, "{}", 404, ""},
  };
  for (const Bad& bad : requests) {
    HttpHeaders headers = bad.headers;
    headers.insert(headers.begin(), {"Host", host});
    // Each request gets a new connection, so one that is closed after a refusal cannot spoil the
    // next case.
    const HttpReply reply = HttpConnection().Post(server_.url() + bad.path, headers, bad.body);
    if (bad.status != 0) {
      EXPECT_EQ(reply.status, bad.status) << bad.what;
    } else {
      EXPECT_TRUE(reply.status == 400 || reply.status == 431 || reply.status == 0) << bad.what;
    }
    EXPECT_NE((ErrorType(reply) + reply.body).find(bad.inBody), std::string::npos) << bad.what << ": " << reply.body;
  }
  // A signed call with a payload the function refuses is a function error, not a service one.
  const AwsCredentials credentials = Credentials();
  RequestToSign call = SignedUserCall(credentials, "A1");
  call.body = "[1]";
  // Changing the body voids the first signature. The headers from that signing are removed so that
  // the second one leaves no stale values beside its own.
  std::erase_if(call.headers, [](const auto& h) { return h.first == "Authorization" || h.first == "x-amz-date" ||
                                                         h.first == "x-amz-security-token"; });
  Sign(call, credentials, "ap-northeast-2", "lambda", server_.clock.load());
  const HttpReply refused = Send(call);
  // The call reached the function, so HTTP says 200 and the x-amz-function-error header marks the
  // failure.
  EXPECT_EQ(refused.status, 200);
  ASSERT_NE(refused.Header("x-amz-function-error"), nullptr);
  EXPECT_EQ(json::parse(refused.body), json::parse(R"({"errorType":"InvalidRequest","errorMessage":"payload: expected a JSON object"})"));
  EXPECT_EQ(Send(SignedUserCall(credentials, "A1")).status, 200);
}

}  // namespace
}  // namespace tolvar
