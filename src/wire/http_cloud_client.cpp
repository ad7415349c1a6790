#include "wire/http_cloud_client.h"

#include "platform/durable_file.h"

namespace tolvar {
namespace {

CloudAnswer Failed(std::string why) { return {false, {}, std::move(why)}; }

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
  worker_ = std::thread([this] { Work(); });
}

HttpCloudClient::~HttpCloudClient() { Close(); }

void HttpCloudClient::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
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
    CloudAnswer answer = next.first();
    std::lock_guard lock(mutex_);
    if (closed_) return;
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
  const ServiceCall call = GetIdCall(endpoints_.poolId);
  const HttpReply reply = PostToService(*connection_, endpoints_.identity, call.path, call.headers, call.body, nullptr,
                                        now_());
  if (const auto error = ErrorOf(reply)) return "GetId: " + ErrorText(*error);
  const auto identity = IdentityIdOf(reply.body);
  if (!identity) return "GetId: answer holds no IdentityId";
  identityId_ = *identity;
  try {
    WriteFileDurably(identityFile_, identityId_);
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

std::optional<std::string> HttpCloudClient::EnsureCredentials() {
  if (!credentials_.accessKeyId.empty() && now_() < credentials_.expiration - CREDENTIALS_REFRESH_SECONDS)
    return std::nullopt;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto failure = FetchIdentity()) return failure;
    const ServiceCall call = CredentialsCall(identityId_);
    const HttpReply reply = PostToService(*connection_, endpoints_.identity, call.path, call.headers, call.body,
                                          nullptr, now_());
    if (const auto error = ErrorOf(reply)) {
      if (IsForgottenIdentity(*error) && attempt == 0) {
        identityId_.clear();
        std::error_code ignored;
        std::filesystem::remove(identityFile_, ignored);
        continue;
      }
      return "GetCredentialsForIdentity: " + ErrorText(*error);
    }
    const auto credentials = CredentialsOf(reply.body);
    if (!credentials) return std::string("GetCredentialsForIdentity: answer holds no complete Credentials");
    credentials_ = *credentials;
    return std::nullopt;
  }
  return std::string("GetCredentialsForIdentity: no identity");
}

CloudAnswer HttpCloudClient::Signed(const ServiceAddress& address, const ServiceCall& call,
                                    const std::function<CloudAnswer(const HttpReply&)>& read) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto failure = EnsureCredentials()) return Failed(*failure);
    const HttpReply reply = PostToService(*connection_, address, call.path, call.headers, call.body, &credentials_, now_());
    if (const auto error = ErrorOf(reply)) {
      if (attempt == 0 && IsRefusedCredentials(*error)) {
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
  Enqueue([this, call = InvokeCall(function, payload)] { return Signed(endpoints_.functions, call, InvokeAnswer); },
          std::move(done));
}

void HttpCloudClient::GetItem(const std::string& uid, const std::string& ctg, CloudDone done) {
  Enqueue([this, call = GetItemCall(uid, ctg)] { return Signed(endpoints_.table, call, GetItemAnswer); },
          std::move(done));
}

void HttpCloudClient::PutItem(const std::string& itemJson, CloudDone done) {
  auto call = PutItemCall(itemJson);
  if (!call) {
    Enqueue([] { return Failed("PutItem: the item is not a JSON object"); }, std::move(done));
    return;
  }
  Enqueue(
      [this, call = std::move(*call)] {
        return Signed(endpoints_.table, call, [](const HttpReply&) { return CloudAnswer{true, "", {}}; });
      },
      std::move(done));
}

}  // namespace tolvar
