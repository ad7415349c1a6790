#include "server/cloud_server.h"

#include <sys/socket.h>

#include <chrono>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/dynamo_json.h"

namespace tolvar {
namespace {

using nlohmann::json;

constexpr const char* JSON_10 = "application/x-amz-json-1.0";
constexpr const char* JSON_11 = "application/x-amz-json-1.1";
constexpr const char* JSON = "application/json";
constexpr std::string_view IDENTITY_PREFIX = "AWSCognitoIdentityService.";
constexpr std::string_view TABLE_PREFIX = "DynamoDB_20120810.";
constexpr int LISTEN_BACKLOG = 1024;

RequestToSign SignedPartsOf(const httplib::Request& request) {
  RequestToSign parts{request.method, request.path, {}, {}, request.body};
  for (const auto& [name, value] : request.params) parts.query.emplace_back(name, value);
  for (const auto& [name, value] : request.headers) parts.headers.emplace_back(name, value);
  return parts;
}

void Reply(httplib::Response& response, int status, const json& body, const char* contentType) {
  response.status = status;
  response.set_content(body.dump(), contentType);
}

// Errors in the shape each service uses.
void TableError(httplib::Response& response, int status, std::string_view type, const std::string& message) {
  Reply(response, status, {{"__type", "com.amazonaws.dynamodb.v20120810#" + std::string(type)}, {"message", message}},
        JSON_10);
}
void IdentityError(httplib::Response& response, std::string_view type, const std::string& message) {
  Reply(response, 400, {{"__type", type}, {"message", message}}, JSON_11);
}
void FunctionServiceError(httplib::Response& response, int status, std::string_view type, const std::string& message) {
  response.set_header("X-Amzn-Errortype", std::string(type));
  Reply(response, status, {{"Type", "User"}, {"message", message}}, JSON);
}

// The backend's refusals of item access, as the table names them.
std::pair<int, std::string_view> TableErrorOf(const Answer& answer) {
  if (answer.errorType == ERROR_ACCESS_DENIED) return {400, "AccessDeniedException"};
  if (answer.errorType == ERROR_NOT_FOUND) return {400, "ResourceNotFoundException"};
  if (answer.errorType == ERROR_STORE) return {500, "InternalServerError"};
  return {400, "ValidationException"};
}

// The one-key string value of a key attribute, or nothing.
std::optional<std::string> KeyText(const json& key, const char* name) {
  const auto found = key.find(name);
  if (found == key.end() || !found->is_object() || found->size() != 1 || !found->contains("S") ||
      !(*found)["S"].is_string()) {
    return std::nullopt;
  }
  return (*found)["S"].get<std::string>();
}

}  // namespace

struct CloudServer::Http : httplib::Server {
  // The library listens with a backlog of 5; a burst of players needs more.
  void WidenBacklog() { ::listen(svr_sock_, LISTEN_BACKLOG); }
};

CloudServer::CloudServer(Backend& backend, const IdentityPool& pool, CloudServerOptions options)
    : backend_(backend), pool_(pool), options_(std::move(options)), http_(std::make_unique<Http>()) {
  if (!options_.log) options_.log = [](const std::string&) {};
  Http& http = *http_;
  const int threads = std::max(1, options_.threads);
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http.set_payload_max_length(MAX_REQUEST_BODY_BYTES);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_timeout(5);
  http.set_keep_alive_max_count(100000);
  http.set_tcp_nodelay(true);
  http.set_exception_handler([this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
    std::string what = "unknown";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    options_.log("request failed: " + what);
    FunctionServiceError(response, 500, "ServiceException", "The service could not answer this request.");
  });

  http.Post(R"(/2015-03-31/functions/([^/]+)/invocations)", [this](const httplib::Request& request,
                                                                   httplib::Response& response) {
    const Verification verified = pool_.Verify(SignedPartsOf(request), "lambda");
    if (!verified.ok()) {
      return FunctionServiceError(response, 403, verified.errorType, verified.message);
    }
    const std::string type = request.get_header_value("X-Amz-Invocation-Type");
    if (!type.empty() && type != "RequestResponse") {
      return FunctionServiceError(response, 400, "InvalidParameterValueException",
                                  "Only the RequestResponse invocation type is served");
    }
    const std::string function = request.matches[1];
    const Answer answer = backend_.Invoke(Caller{verified.identity}, function, request.body);
    if (answer.ok()) {
      response.set_content(answer.body, JSON);
      return;
    }
    response.set_header("X-Amz-Function-Error", "Handled");
    Reply(response, 200, {{"errorType", answer.errorType}, {"errorMessage", answer.errorMessage}}, JSON);
  });

  http.Post("/", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string target = request.get_header_value("X-Amz-Target");
    const json body = json::parse(request.body, nullptr, false);
    if (target.rfind(IDENTITY_PREFIX, 0) == 0) {
      if (!body.is_object()) return IdentityError(response, "InvalidParameterException", "Body is not a JSON object");
      const std::string operation = target.substr(IDENTITY_PREFIX.size());
      if (body.contains("Logins") && !body["Logins"].empty()) {
        return IdentityError(response, "NotAuthorizedException", "This pool hands out guest identities only");
      }
      if (operation == "GetId") {
        if (body.value("IdentityPoolId", json()) != pool_.poolId()) {
          return IdentityError(response, "ResourceNotFoundException", "IdentityPool not found");
        }
        return Reply(response, 200, {{"IdentityId", pool_.NewIdentity()}}, JSON_11);
      }
      if (operation == "GetCredentialsForIdentity") {
        const json id = body.value("IdentityId", json());
        if (!id.is_string() || !pool_.IsIssued(id.get<std::string>())) {
          return IdentityError(response, "ResourceNotFoundException", "Identity not found in this pool");
        }
        const AwsCredentials credentials = pool_.CredentialsFor(id.get<std::string>());
        return Reply(response, 200,
                     {{"IdentityId", id},
                      {"Credentials",
                       {{"AccessKeyId", credentials.accessKeyId},
                        {"SecretKey", credentials.secretKey},
                        {"SessionToken", credentials.sessionToken},
                        {"Expiration", credentials.expiration}}}},
                     JSON_11);
      }
      return IdentityError(response, "UnknownOperationException", "Operation " + operation + " is not served");
    }
    if (target.rfind(TABLE_PREFIX, 0) != 0) {
      return TableError(response, 400, "UnknownOperationException", "X-Amz-Target names no served operation");
    }
    const Verification verified = pool_.Verify(SignedPartsOf(request), "dynamodb");
    if (!verified.ok()) return TableError(response, 403, verified.errorType, verified.message);
    if (!body.is_object()) return TableError(response, 400, "SerializationException", "Body is not a JSON object");
    const std::string operation = target.substr(TABLE_PREFIX.size());
    if (body.value("TableName", json()) != std::string(TABLE_NAME)) {
      return TableError(response, 400, "ResourceNotFoundException", "Requested resource not found");
    }
    for (const auto& [key, value] : body.items()) {
      const bool plain = key == "TableName" || key == "ConsistentRead" ||
                         (key == "ReturnValues" && value == "NONE") || key == (operation == "GetItem" ? "Key" : "Item");
      if (!plain) return TableError(response, 400, "ValidationException", key + " is not supported by this table");
    }
    const Caller caller{verified.identity};
    if (operation == "GetItem") {
      const json key = body.value("Key", json());
      const auto uid = key.is_object() ? KeyText(key, "uid") : std::nullopt;
      const auto ctg = key.is_object() ? KeyText(key, "ctg") : std::nullopt;
      if (!uid || !ctg || key.size() != 2 || uid->empty() || ctg->empty()) {
        return TableError(response, 400, "ValidationException", "Key: expected the string attributes uid and ctg");
      }
      const Answer answer = backend_.GetItem(caller, *uid, *ctg);
      if (!answer.ok()) {
        const auto [status, type] = TableErrorOf(answer);
        return TableError(response, status, type, answer.errorMessage);
      }
      json reply = json::object();
      if (!answer.body.empty()) reply["Item"] = ToAttributeValues(json::parse(answer.body));
      return Reply(response, 200, reply, JSON_10);
    }
    if (operation == "PutItem") {
      json item;
      try {
        item = FromAttributeValues(body.value("Item", json()));
      } catch (const std::invalid_argument& error) {
        return TableError(response, 400, "ValidationException", error.what());
      }
      const Answer answer = backend_.PutItem(caller, item.dump());
      if (!answer.ok()) {
        const auto [status, type] = TableErrorOf(answer);
        return TableError(response, status, type, answer.errorMessage);
      }
      return Reply(response, 200, json::object(), JSON_10);
    }
    return TableError(response, 400, "UnknownOperationException", "Operation " + operation + " is not served");
  });
}

CloudServer::~CloudServer() = default;

bool CloudServer::Bind(std::string& error) {
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
    if (port_ <= 0) return (error = "cannot listen on " + options_.host + ": no free port", false);
  } else if (http_->bind_to_port(options_.host, options_.port)) {
    port_ = options_.port;
  } else {
    return (error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) +
                    ": address in use or not available",
            false);
  }
  http_->WidenBacklog();
  return true;
}

void CloudServer::Run() {
  inRun_ = true;
  if (!stopping_) http_->listen_after_bind();
  inRun_ = false;
}

void CloudServer::Stop() {
  stopping_ = true;
  // The library stops only a loop that runs: a stop just before Run got there waits for it.
  while (inRun_ && !http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http_->stop();
}

}  // namespace tolvar
