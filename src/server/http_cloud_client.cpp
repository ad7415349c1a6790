#include "server/http_cloud_client.h"

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"
#include "server/dynamo_json.h"

namespace tolvar {
namespace {

using nlohmann::json;

constexpr std::int64_t REFRESH_MARGIN_SECONDS = 300;
constexpr std::string_view TABLE = "tolvar";

CloudAnswer Failed(std::string why) { return {false, {}, std::move(why)}; }

// The region is the text before the first colon: "eu-west-1:abc" gives "eu-west-1". An empty
// result stands for a malformed id, with no colon or with nothing on one side of it.
std::string RegionOf(std::string_view poolId) {
  const std::size_t colon = poolId.find(':');
  return colon == std::string_view::npos || colon == 0 || colon + 1 == poolId.size() ? std::string()
                                                                                      : std::string(poolId.substr(0, colon));
}

std::string ErrorText(const ServiceError& error) { return error.type + ": " + error.message; }

}  // namespace

std::optional<CloudEndpoints> CloudEndpoints::ForServer(std::string_view url, std::string_view poolId) {
  const auto endpoint = Endpoint::Parse(url);
  const std::string region = RegionOf(poolId);
  if (!endpoint || region.empty()) return std::nullopt;
  return CloudEndpoints{{*endpoint, region, "cognito-identity"},
                        {*endpoint, region, "lambda"},
                        {*endpoint, region, "dynamodb"},
                        std::string(poolId)};
}

std::optional<CloudEndpoints> CloudEndpoints::ForRegion(std::string_view poolId) {
  const std::string region = RegionOf(poolId);
  if (region.empty()) return std::nullopt;
  auto address = [&](const std::string& service) -> std::optional<ServiceAddress> {
    const auto endpoint = Endpoint::Parse("https://" + service + "." + region + ".amazonaws.com");
    if (!endpoint) return std::nullopt;
    return ServiceAddress{*endpoint, region, service};
  };
  auto identity = address("cognito-identity"), functions = address("lambda"), table = address("dynamodb");
  if (!identity || !functions || !table) return std::nullopt;
  return CloudEndpoints{*identity, *functions, *table, std::string(poolId)};
}

std::optional<CloudEndpoints> CloudEndpoints::FromBackendFlag(std::string_view backend) {
  if (backend.rfind("aws:", 0) == 0) return ForRegion(backend.substr(4));
  return ForServer(backend, LOCAL_POOL_ID);
}

HttpCloudClient::HttpCloudClient(CloudEndpoints endpoints, std::filesystem::path identityFile, Poster post,
                                 std::chrono::milliseconds timeout, std::function<std::int64_t()> now,
                                 std::string localAddress)
    : endpoints_(std::move(endpoints)),
      identityFile_(std::move(identityFile)),
      post_(std::move(post)),
      now_(std::move(now)),
      connection_(std::make_unique<HttpConnection>(timeout, std::move(localAddress))) {
  if (!now_) now_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  // Started last, because Work reads the members at once and jobs call now_, which must be set by
  // then.
  worker_ = std::thread([this] { Work(); });
}

HttpCloudClient::~HttpCloudClient() { Close(); }

void HttpCloudClient::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    // Waiting jobs are dropped without their callbacks being called.
    jobs_.clear();
  }
  wake_.notify_all();
  // Joined without the mutex, which the worker needs to see closed_; the wait lasts until the job
  // in progress ends.
  if (worker_.joinable()) worker_.join();
}

void HttpCloudClient::Enqueue(Job job, CloudDone done) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    jobs_.emplace_back(std::move(job), std::move(done));
  }
  wake_.notify_one();
}

void HttpCloudClient::Work() {
  for (;;) {
    std::pair<Job, CloudDone> next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
      if (closed_) return;
      next = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run without the mutex, so callers can queue more work during a slow request.
    CloudAnswer answer = next.first();
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // Posted under the mutex, so once Close has set closed_ nothing more reaches the Poster. The
    // Poster must only store the callback: run at once, a callback that makes another call would
    // lock the same mutex in Enqueue and hang.
    post_([answer = std::move(answer), done = std::move(next.second)] { done(answer); });
  }
}

std::optional<std::string> HttpCloudClient::FetchIdentity() {
  if (identityId_.empty()) {
    try {
      if (const auto kept = ReadFile(identityFile_)) identityId_ = *kept;
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
  }
  if (!identityId_.empty()) return std::nullopt;
  const HttpReply reply = PostToService(*connection_, endpoints_.identity, "/",
                                        {{"Content-Type", "application/x-amz-json-1.1"},
                                         {"X-Amz-Target", "AWSCognitoIdentityService.GetId"}},
                                        json{{"IdentityPoolId", endpoints_.poolId}}.dump(), nullptr, now_());
  if (const auto error = ErrorOf(reply)) return "GetId: " + ErrorText(*error);
  const json body = json::parse(reply.body, nullptr, false);
  if (!body.is_object() || !body.contains("IdentityId") || !body["IdentityId"].is_string()) {
    return "GetId: answer holds no IdentityId";
  }
  identityId_ = body["IdentityId"].get<std::string>();
  try {
    WriteFileDurably(identityFile_, identityId_);
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

std::optional<std::string> HttpCloudClient::EnsureCredentials() {
  if (!credentials_.accessKeyId.empty() && now_() < credentials_.expiration - REFRESH_MARGIN_SECONDS) return std::nullopt;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto failure = FetchIdentity()) return failure;
    const HttpReply reply = PostToService(*connection_, endpoints_.identity, "/",
                                          {{"Content-Type", "application/x-amz-json-1.1"},
                                           {"X-Amz-Target", "AWSCognitoIdentityService.GetCredentialsForIdentity"}},
                                          json{{"IdentityId", identityId_}}.dump(), nullptr, now_());
    if (const auto error = ErrorOf(reply)) {
      // A pool that no longer knows the kept identity gets asked for a new one, once.
      if (error->type == "ResourceNotFoundException" && attempt == 0) {
        identityId_.clear();
        std::error_code ignored;
        std::filesystem::remove(identityFile_, ignored);
        continue;
      }
      return "GetCredentialsForIdentity: " + ErrorText(*error);
    }
    const json body = json::parse(reply.body, nullptr, false);
    const json credentials = body.is_object() ? body.value("Credentials", json()) : json();
    if (!credentials.is_object() || !credentials.value("AccessKeyId", json()).is_string() ||
        !credentials.value("SecretKey", json()).is_string() || !credentials.value("SessionToken", json()).is_string() ||
        !credentials.value("Expiration", json()).is_number()) {
      return std::string("GetCredentialsForIdentity: answer holds no complete Credentials");
    }
    credentials_ = {credentials["AccessKeyId"], credentials["SecretKey"], credentials["SessionToken"],
                    static_cast<std::int64_t>(credentials["Expiration"].get<double>())};
    return std::nullopt;
  }
  return std::string("GetCredentialsForIdentity: no identity");
}

CloudAnswer HttpCloudClient::Signed(const ServiceAddress& address, const std::string& path, HttpHeaders headers,
                                    const std::string& body,
                                    const std::function<CloudAnswer(const HttpReply&)>& read) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto failure = EnsureCredentials()) return Failed(*failure);
    const HttpReply reply = PostToService(*connection_, address, path, headers, body, &credentials_, now_());
    if (const auto error = ErrorOf(reply)) {
      // Credentials the service no longer takes are fetched anew, once.
      if (attempt == 0 && (error->type == "ExpiredTokenException" || error->type == "UnrecognizedClientException")) {
        credentials_ = {};
        continue;
      }
      return Failed(ErrorText(*error));
    }
    return read(reply);
  }
  return Failed("credentials refused twice");
}

void HttpCloudClient::Invoke(const std::string& function, const std::string& payload, CloudDone done) {
  Enqueue(
      [this, function, payload] {
        return Signed(endpoints_.functions, "/2015-03-31/functions/" + function + "/invocations",
                      {{"Content-Type", "application/json"}, {"X-Amz-Invocation-Type", "RequestResponse"}}, payload,
                      [](const HttpReply& reply) {
                        if (reply.Header("x-amz-function-error") == nullptr) return CloudAnswer{true, reply.body, {}};
                        const json error = json::parse(reply.body, nullptr, false);
                        if (!error.is_object()) return Failed("function error: " + reply.body.substr(0, 200));
                        return Failed(error.value("errorType", "Unhandled") + ": " + error.value("errorMessage", ""));
                      });
      },
      std::move(done));
}

void HttpCloudClient::GetItem(const std::string& uid, const std::string& ctg, CloudDone done) {
  const json request = {{"TableName", TABLE},
                        {"Key", {{"uid", {{"S", uid}}}, {"ctg", {{"S", ctg}}}}},
                        {"ConsistentRead", true}};
  Enqueue(
      [this, body = request.dump()] {
        return Signed(endpoints_.table, "/",
                      {{"Content-Type", "application/x-amz-json-1.0"}, {"X-Amz-Target", "DynamoDB_20120810.GetItem"}},
                      body, [](const HttpReply& reply) {
                        const json answer = json::parse(reply.body, nullptr, false);
                        if (!answer.is_object()) return Failed("GetItem: answer is not JSON");
                        if (!answer.contains("Item")) return CloudAnswer{true, "", {}};
                        try {
                          return CloudAnswer{true, FromAttributeValues(answer["Item"]).dump(), {}};
                        } catch (const std::invalid_argument& error) {
                          return Failed(std::string("GetItem: ") + error.what());
                        }
                      });
      },
      std::move(done));
}

void HttpCloudClient::PutItem(const std::string& itemJson, CloudDone done) {
  const json item = json::parse(itemJson, nullptr, false);
  if (!item.is_object()) {
    Enqueue([] { return Failed("PutItem: the item is not a JSON object"); }, std::move(done));
    return;
  }
  const json request = {{"TableName", TABLE}, {"Item", ToAttributeValues(item)}};
  Enqueue(
      [this, body = request.dump()] {
        return Signed(endpoints_.table, "/",
                      {{"Content-Type", "application/x-amz-json-1.0"}, {"X-Amz-Target", "DynamoDB_20120810.PutItem"}},
                      body, [](const HttpReply&) { return CloudAnswer{true, "", {}}; });
      },
      std::move(done));
}

}  // namespace tolvar
