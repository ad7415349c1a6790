/*
 * Sends cloud calls from a web page, one at a time. Enqueue adds a job; the front one gets
 * credentials through WithCredentials, is signed and posted by Send, and stays at the front until
 * Finish posts its answer and starts the next. With a single job in flight, the callbacks can
 * share the identity, the credentials and the front of the queue. They capture `this`, so the
 * client must outlive its pending requests.
 */
#include "app/fetch_cloud_client.h"

#include "platform/durable_file.h"
#include "platform/web/page_requests.h"

namespace tolvar {

namespace {

CloudAnswer Failed(std::string why) { return {false, {}, std::move(why)}; }

std::string ErrorText(const ServiceError& error) { return error.type + ": " + error.message; }

HttpReply ReplyOf(const PageReply& page) {
  HttpReply reply;
  reply.status = page.status;
  reply.headers = page.headers;
  reply.body = page.body;
  reply.error = page.error;
  return reply;
}

}  // namespace

// The region is the part of the pool id before the colon: "eu-west-1:abc" gives "eu-west-1". It is
// read from the member because the parameter has been moved from, so poolId_ must be declared
// before region_.
FetchCloudClient::FetchCloudClient(std::string poolId, std::string host, std::filesystem::path identityFile,
                                   Poster post, std::function<std::int64_t()> now)
    : poolId_(std::move(poolId)),
      region_(poolId_.substr(0, poolId_.find(':'))),
      host_(std::move(host)),
      identityFile_(std::move(identityFile)),
      post_(std::move(post)),
      now_(std::move(now)) {}

void FetchCloudClient::Invoke(const std::string& function, const std::string& payload, CloudDone done) {
  Enqueue({"lambda", InvokeCall(function, payload), InvokeAnswer, std::move(done)});
}

void FetchCloudClient::GetItem(const std::string& uid, const std::string& ctg, CloudDone done) {
  Enqueue({"dynamodb", GetItemCall(uid, ctg), GetItemAnswer, std::move(done)});
}

void FetchCloudClient::PutItem(const std::string& itemJson, CloudDone done) {
  auto call = PutItemCall(itemJson);
  if (!call) {
    // A malformed item never enters the queue, but its failure still goes through the poster, as
    // other answers do.
    post_([done = std::move(done)] { done(Failed("PutItem: the item is not a JSON object")); });
    return;
  }
  // The reader can ignore the reply because Signed has already turned errors away before calling
  // it.
  Enqueue({"dynamodb", std::move(*call), [](const HttpReply&) { return CloudAnswer{true, "", {}}; }, std::move(done)});
}

void FetchCloudClient::Enqueue(Job job) {
  jobs_.push_back(std::move(job));
  if (!running_) RunNext();
}

void FetchCloudClient::RunNext() {
  // running_ is true just while a front job is being worked on; Enqueue relies on this to avoid
  // starting a second one.
  running_ = !jobs_.empty();
  if (running_) Signed(0);
}

// The callback is moved out before pop_front destroys its job, and the job is popped before
// RunNext, which would otherwise send it again.
void FetchCloudClient::Finish(const CloudAnswer& answer) {
  post_([done = std::move(jobs_.front().done), answer] { done(answer); });
  jobs_.pop_front();
  RunNext();
}

// Gets credentials, sends the front job and reads its reply. Credentials refused on attempt 0 are
// dropped and the job is sent once more; a second refusal is reported, so this can't loop.
void FetchCloudClient::Signed(int attempt) {
  WithCredentials([this, attempt](const std::string& failure) {
    if (!failure.empty()) return Finish(Failed(failure));
    const Job& job = jobs_.front();
    // Send takes the call by value, which leaves the job's own copy intact for a second attempt.
    Send(job.service, job.call, true, [this, attempt](const HttpReply& reply) {
      if (const auto error = ErrorOf(reply)) {
        if (attempt == 0 && IsRefusedCredentials(*error)) {
          // An empty accessKeyId is what makes WithCredentials fetch new ones instead of using
          // those it holds.
          credentials_ = {};
          return Signed(1);
        }
        return Finish(Failed(ErrorText(*error)));
      }
      Finish(jobs_.front().read(reply));
    });
  });
}

// Looks for the identity in memory, then in the file, and only then asks for a new one. `then`
// receives an empty string on success and the reason otherwise.
void FetchCloudClient::WithIdentity(std::function<void(const std::string& failure)> then) {
  if (identityId_.empty()) {
    try {
      if (const auto kept = ReadFile(identityFile_)) identityId_ = *kept;
    } catch (const std::exception& error) {
      return then(error.what());
    }
  }
  if (!identityId_.empty()) return then("");
  Send("cognito-identity", GetIdCall(poolId_), false, [this, then](const HttpReply& reply) {
    if (const auto error = ErrorOf(reply)) return then("GetId: " + ErrorText(*error));
    const auto identity = IdentityIdOf(reply.body);
    if (!identity) return then("GetId: answer holds no IdentityId");
    try {
      // Written before identityId_ is set, so an identity that could not be kept is not used and
      // the job fails with the reason.
      WriteFileDurably(identityFile_, *identity);
    } catch (const std::exception& error) {
      return then(error.what());
    }
    identityId_ = *identity;
    then("");
  });
}

void FetchCloudClient::WithCredentials(std::function<void(const std::string& failure)> then, int attempt) {
  // Credentials count as stale some time before they expire, so that a request isn't signed with
  // ones about to lapse. With a margin of 60 and an expiration of 1000, new ones are fetched from
  // 940 on.
  if (!credentials_.accessKeyId.empty() && now_() < credentials_.expiration - CREDENTIALS_REFRESH_SECONDS)
    return then("");
  WithIdentity([this, then, attempt](const std::string& failure) {
    if (!failure.empty()) return then(failure);
    Send("cognito-identity", CredentialsCall(identityId_), false, [this, then, attempt](const HttpReply& reply) {
      if (const auto error = ErrorOf(reply)) {
        // Both copies of the identity have to go: with only the member cleared, WithIdentity would
        // read the same one back from the file. Passing attempt 1 allows this once.
        if (IsForgottenIdentity(*error) && attempt == 0) {
          identityId_.clear();
          std::error_code ignored;
          std::filesystem::remove(identityFile_, ignored);
          return WithCredentials(then, 1);
        }
        return then("GetCredentialsForIdentity: " + ErrorText(*error));
      }
      const auto credentials = CredentialsOf(reply.body);
      if (!credentials) return then("GetCredentialsForIdentity: answer holds no complete Credentials");
      credentials_ = *credentials;
      then("");
    });
  });
}

void FetchCloudClient::Send(const std::string& service, ServiceCall call, bool sign, Then then) {
  // The browser sends the page's Host itself; it is signed, not set.
  RequestToSign request{"POST", call.path, {}, call.headers, call.body};
  request.headers.insert(request.headers.begin(), {"Host", host_});
  const auto post = [path = call.path, then](const RequestToSign& signedRequest) {
    // Host was inserted first, so skipping one header drops exactly that one. Anything added
    // later, such as Authorization, must go behind it.
    std::vector<std::pair<std::string, std::string>> headers(signedRequest.headers.begin() + 1,
                                                             signedRequest.headers.end());
    PostFromPage(path, headers, signedRequest.body, [then](const PageReply& reply) { then(ReplyOf(reply)); });
  };
  // The identity and credentials calls go out unsigned, as they are what yields the keys to sign
  // with.
  if (!sign) return post(request);
  const SigningPlan plan = PrepareToSign(request, credentials_, region_, service, now_());
  const auto keySteps = SigningKeySteps(plan.scope);
  const SignatureSteps steps{CanonicalRequestHead(request, plan.signedHeaders), request.body,
                             StringToSignHead(plan.amzDate, plan.scope), SigningKeyStart(credentials_.secretKey),
                             {keySteps.begin(), keySteps.end()}};
  // The signature arrives through a callback, so request, plan and `then` are captured by value;
  // the lambda is mutable because it adds a header to its own copy.
  SignInPage(steps, [this, request, plan, post, then](const std::string& signature, const std::string& error) mutable {
    // Without a signature nothing is sent; the error is passed on as a reply with status 0, so
    // `then` has one path for every outcome.
    if (signature.empty()) return then(HttpReply{0, {}, "", error});
    request.headers.emplace_back("Authorization", AuthorizationValue(credentials_.accessKeyId, plan, signature));
    post(request);
  });
}

}  // namespace tolvar
