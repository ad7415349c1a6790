#include "server/cloud_server.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "records/daily.h"
#include "records/func.h"
#include "wire/dynamo_json.h"

namespace tolvar {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* JSON_10 = "application/x-amz-json-1.0";
constexpr const char* JSON_11 = "application/x-amz-json-1.1";
constexpr const char* JSON = "application/json";
constexpr const char* PROMETHEUS_TEXT = "text/plain; version=0.0.4; charset=utf-8";
constexpr std::string_view IDENTITY_PREFIX = "AWSCognitoIdentityService.";
constexpr std::string_view TABLE_PREFIX = "DynamoDB_20120810.";
constexpr std::string_view INVOKE_PREFIX = "/2015-03-31/functions/";
constexpr std::string_view INVOKE_SUFFIX = "/invocations";
constexpr std::size_t MAX_FUNCTION_NAME_BYTES = 64;
constexpr const char* OTHER_CALL = "other";
constexpr const char* COULD_NOT_ANSWER = "The service could not answer this request; try again.";
// Deeper than any request of the wire nests, and shallow enough that a body of brackets
// is refused before any parser builds it.
constexpr int MAX_JSON_DEPTH = 32;
constexpr const char* TOO_DEEP = "The body nests JSON deeper than 32 levels";
constexpr const char* TOO_MANY_CALLS = "Too many calls from this player; slow down";

// Every call the figures count, by name; anything else counts as OTHER_CALL.
std::vector<std::string> CallNames() {
  return {"GetId",
          "GetCredentialsForIdentity",
          "GetItem",
          "PutItem",
          std::string(FUNCTION_USER),
          std::string(FUNCTION_USER_NAME_CHANGE),
          std::string(FUNCTION_LEADERBOARD),
          std::string(FUNCTION_SCORE_TO_CACHE),
          std::string(FUNCTION_DAILY),
          OTHER_CALL};
}

// A client's text may hold any bytes: an answer that carries it replaces what is not UTF-8.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

HttpResponse Reply(int status, const json& body, const char* contentType) {
  return {status, contentType, {}, Dump(body)};
}

// Errors in the shape each service uses.
HttpResponse TableError(int status, std::string_view type, const std::string& message) {
  // Carries the long type name with its namespace; clients such as ErrorOf in cloud_calls.cpp keep
  // only what follows the #.
  return Reply(status, {{"__type", "com.amazonaws.dynamodb.v20120810#" + std::string(type)}, {"message", message}},
               JSON_10);
}
HttpResponse IdentityError(int status, std::string_view type, const std::string& message) {
  return Reply(status, {{"__type", type}, {"message", message}}, JSON_11);
}
HttpResponse FunctionServiceError(int status, std::string_view type, const std::string& message) {
  // Type says only User here; the error's name travels in the X-Amzn-Errortype header, where
  // ErrorOf looks for it.
  HttpResponse response = Reply(status, {{"Type", "User"}, {"message", message}}, JSON);
  response.headers.emplace_back("X-Amzn-Errortype", std::string(type));
  return response;
}

// A refusal for calling too often, with when to try again.
HttpResponse Throttled(HttpResponse response) {
  response.headers.emplace_back("Retry-After", "1");
  return response;
}

// The backend's refusals of item access, as the table names them.
std::pair<int, std::string_view> TableErrorOf(const Answer& answer) {
  // Only a store failure is a 500, the server's own fault. The others are 400, access denied
  // included, and any error type not listed ends as a ValidationException.
  if (answer.errorType == ERROR_ACCESS_DENIED) return {400, "AccessDeniedException"};
  if (answer.errorType == ERROR_NOT_FOUND) return {400, "ResourceNotFoundException"};
  if (answer.errorType == ERROR_STALE) return {400, "ConditionalCheckFailedException"};
  if (answer.errorType == ERROR_STORE) return {500, "InternalServerError"};
  return {400, "ValidationException"};
}

// The one-key string value of a key attribute, or nothing.
std::optional<std::string> KeyText(const json& key, const char* name) {
  const auto found = key.find(name);
  // {"S": "u1"} gives u1. The size check refuses a value that carries a second type beside S, and
  // a number such as {"N": "1"} is refused for lack of S.
  if (found == key.end() || !found->is_object() || found->size() != 1 || !found->contains("S") ||
      !(*found)["S"].is_string()) {
    return std::nullopt;
  }
  return (*found)["S"].get<std::string>();
}

// As the function service names them: 1 to 64 letters, digits, '-' and '_'.
bool IsFunctionName(std::string_view name) {
  if (name.empty() || name.size() > MAX_FUNCTION_NAME_BYTES) return false;
  for (const char c : name) {
    // isalnum is undefined for negative values, which a plain char can hold for bytes from 0x80
    // up.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

// Whether the JSON text nests arrays and objects at most `depth` deep (brackets inside
// strings do not count). It reads the text only: what is malformed is left to the parser.
bool NestsAtMost(std::string_view text, int depth) {
  int open = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++open > depth) return false;
    } else if (c == ']' || c == '}') {
      --open;
    }
  }
  return true;
}

HttpResponse NothingServedAt(const HttpRequest& request) {
  return Reply(404, {{"message", "nothing is served at " + request.method + " " + request.path}}, JSON);
}

RequestToSign SignedPartsOf(const HttpRequest& request) {
  // Passes on the request as received. The signature covers a hash of the body's bytes, so a body
  // parsed and written anew could fail to verify.
  return {request.method, request.path, request.query, request.headers, request.body};
}

// The function a wire request calls: its figures' and log lines' name.
std::string CallNameOf(const HttpRequest& request) {
  if (request.path.starts_with(INVOKE_PREFIX) && request.path.ends_with(INVOKE_SUFFIX)) {
    // Takes what lies between prefix and suffix: /2015-03-31/functions/tolvar-user/invocations
    // gives tolvar-user.
    return request.path.substr(INVOKE_PREFIX.size(),
                               request.path.size() - INVOKE_PREFIX.size() - INVOKE_SUFFIX.size());
  }
  const std::string* target = request.Header("X-Amz-Target");
  if (target == nullptr) return OTHER_CALL;
  const std::size_t dot = target->find('.');
  // DynamoDB_20120810.GetItem gives GetItem. The name is still the client's own text here; LabelOf
  // settles what the log shows.
  return dot == std::string::npos ? std::string(OTHER_CALL) : target->substr(dot + 1);
}

}  // namespace

// One per request, living on Handle's stack, so calls that run side by side never share a cause.
struct CloudServer::Call {
  std::string cause;  // why it failed inside, for the log only
};

CloudServer::CloudServer(Backend& backend, const IdentityPool& pool, ServerLog& log, CloudServerOptions options)
    : backend_(backend),
      pool_(pool),
      log_(log),
      options_(std::move(options)),
      identityLimiter_(options_.newIdentities),
      callLimiter_(options_.callsPerIdentity),
      calls_("tolvar_calls", "Calls of the service", "function", CallNames()),
      http_(options_.http, [this](HttpRequest& request) { return Handle(request); }) {}

CloudServer::~CloudServer() = default;

HttpResponse CloudServer::Handle(HttpRequest& request) {
  if (request.method == "GET") {
    if (request.path == "/health") return Reply(200, {{"status", "ok"}}, JSON);
    if (request.path == "/ready") return Ready();
    if (request.path == "/metrics") return Metrics();
  }
  if (options_.webSite != nullptr) {
    if (auto file = options_.webSite->Answer(request)) return std::move(*file);
  }
  const auto start = Clock::now();
  const std::string name = CallNameOf(request);
  // Named as the figures name it: a made-up name reaches no log line.
  const ServerLog::RequestScope scope(request.id, calls_.LabelOf(name));
  Call call;
  HttpResponse response;
  try {
    const bool tooDeep = !NestsAtMost(request.body, MAX_JSON_DEPTH);
    if (request.method != "POST") {
      response = NothingServedAt(request);
    } else if (request.path.starts_with(INVOKE_PREFIX) && request.path.ends_with(INVOKE_SUFFIX)) {
      response = tooDeep ? FunctionServiceError(400, "InvalidRequestContentException", TOO_DEEP)
                         : Invoke(call, request, name);
    } else if (request.path == "/") {
      const std::string* target = request.Header("X-Amz-Target");
      const std::string operation = target == nullptr ? std::string() : *target;
      if (operation.starts_with(IDENTITY_PREFIX)) {
        response = tooDeep ? IdentityError(400, "InvalidParameterException", TOO_DEEP)
                           : Identity(call, request, operation.substr(IDENTITY_PREFIX.size()));
      } else if (operation.starts_with(TABLE_PREFIX)) {
        response = tooDeep ? TableError(400, "SerializationException", TOO_DEEP)
                           : Table(call, request, operation.substr(TABLE_PREFIX.size()));
      } else {
        response = TableError(400, "UnknownOperationException", "X-Amz-Target names no served operation");
      }
    } else {
      response = NothingServedAt(request);
    }
  } catch (const std::exception& error) {
    call.cause = error.what();
    response = FunctionServiceError(500, "ServiceException", COULD_NOT_ANSWER);
  }
  if (!call.cause.empty()) log_.Error(call.cause);
  response.headers.emplace_back("x-amzn-RequestId", request.id);
  const bool failed = response.status >= 400 ||
                      std::any_of(response.headers.begin(), response.headers.end(),
                                  [](const auto& header) { return header.first == "X-Amz-Function-Error"; });
  calls_.Record(name, std::chrono::duration<double>(Clock::now() - start).count(), failed);
  return response;
}

HttpResponse CloudServer::Invoke(Call& call, const HttpRequest& request, const std::string& function) {
  const Verification verified = pool_.Verify(SignedPartsOf(request), "lambda");
  if (!verified.ok()) return FunctionServiceError(403, verified.errorType, verified.message);
  if (!callLimiter_.Take(verified.identity)) return Throttled(FunctionServiceError(429, "TooManyRequestsException", TOO_MANY_CALLS));
  const std::string* type = request.Header("X-Amz-Invocation-Type");
  if (type != nullptr && !type->empty() && *type != "RequestResponse") {
    return FunctionServiceError(400, "InvalidParameterValueException", "Only the RequestResponse invocation type is served");
  }
  if (!IsFunctionName(function)) {
    return FunctionServiceError(400, "ValidationException",
                                "functionName: expected 1 to 64 letters, digits, hyphens or underscores");
  }
  const Answer answer = backend_.Invoke(Caller{verified.identity, request.peer, verified.signedAt}, function, request.body);
  call.cause = answer.cause;
  if (answer.ok()) return {200, JSON, {}, answer.body};
  if (answer.errorType == ERROR_THROTTLED) {
    return Throttled(FunctionServiceError(429, "TooManyRequestsException", answer.errorMessage));
  }
  HttpResponse response = Reply(200, {{"errorType", answer.errorType}, {"errorMessage", answer.errorMessage}}, JSON);
  response.headers.emplace_back("X-Amz-Function-Error", "Handled");
  return response;
}

HttpResponse CloudServer::Identity(Call&, const HttpRequest& request, const std::string& operation) {
  const json body = json::parse(request.body, nullptr, false);
  if (!body.is_object()) return IdentityError(400, "InvalidParameterException", "Body is not a JSON object");
  if (body.contains("Logins") && !body["Logins"].empty()) {
    return IdentityError(400, "NotAuthorizedException", "This pool hands out guest identities only");
  }
  if (operation == "GetId") {
    if (body.value("IdentityPoolId", json()) != pool_.poolId()) {
      return IdentityError(400, "ResourceNotFoundException", "IdentityPool not found");
    }
    if (!identityLimiter_.Take(LimitKeyOf(request.peer))) {
      return IdentityError(429, "TooManyRequestsException", "Too many new identities from this address; try later");
    }
    return Reply(200, {{"IdentityId", pool_.NewIdentity()}}, JSON_11);
  }
  if (operation == "GetCredentialsForIdentity") {
    const json id = body.value("IdentityId", json());
    if (!id.is_string() || !pool_.IsIssued(id.get<std::string>())) {
      return IdentityError(400, "ResourceNotFoundException", "Identity not found in this pool");
    }
    const AwsCredentials credentials = pool_.CredentialsFor(id.get<std::string>());
    return Reply(200,
                 {{"IdentityId", id},
                  {"Credentials",
                   {{"AccessKeyId", credentials.accessKeyId},
                    {"SecretKey", credentials.secretKey},
                    {"SessionToken", credentials.sessionToken},
                    {"Expiration", credentials.expiration}}}},
                 JSON_11);
  }
  return IdentityError(400, "UnknownOperationException", "Operation " + operation + " is not served");
}

HttpResponse CloudServer::Table(Call& call, const HttpRequest& request, const std::string& operation) {
  const Verification verified = pool_.Verify(SignedPartsOf(request), "dynamodb");
  if (!verified.ok()) return TableError(403, verified.errorType, verified.message);
  if (!callLimiter_.Take(verified.identity)) return Throttled(TableError(400, "ThrottlingException", TOO_MANY_CALLS));
  const json body = json::parse(request.body, nullptr, false);
  if (!body.is_object()) return TableError(400, "SerializationException", "Body is not a JSON object");
  if (body.value("TableName", json()) != std::string(TABLE_NAME)) {
    return TableError(400, "ResourceNotFoundException", "Requested resource not found");
  }
  for (const auto& [key, value] : body.items()) {
    const bool plain = key == "TableName" || key == "ConsistentRead" || (key == "ReturnValues" && value == "NONE") ||
                       key == (operation == "GetItem" ? "Key" : "Item");
    if (!plain) return TableError(400, "ValidationException", key + " is not supported by this table");
  }
  const Caller caller{verified.identity, request.peer, verified.signedAt};
  const auto refused = [&call](const Answer& answer) {
    call.cause = answer.cause;
    const auto [status, type] = TableErrorOf(answer);
    return TableError(status, type, answer.errorMessage);
  };
  if (operation == "GetItem") {
    const json key = body.value("Key", json());
    const auto uid = key.is_object() ? KeyText(key, "uid") : std::nullopt;
    const auto ctg = key.is_object() ? KeyText(key, "ctg") : std::nullopt;
    if (!uid || !ctg || key.size() != 2 || uid->empty() || ctg->empty()) {
      return TableError(400, "ValidationException", "Key: expected the string attributes uid and ctg");
    }
    const Answer answer = backend_.GetItem(caller, *uid, *ctg);
    if (!answer.ok()) return refused(answer);
    json reply = json::object();
    if (!answer.body.empty()) reply["Item"] = ToAttributeValues(json::parse(answer.body));
    return Reply(200, reply, JSON_10);
  }
  if (operation == "PutItem") {
    json item;
    try {
      item = FromAttributeValues(body.value("Item", json()));
    } catch (const std::invalid_argument& error) {
      return TableError(400, "ValidationException", error.what());
    }
    std::string itemText;
    try {
      itemText = item.dump();
    } catch (const json::type_error&) {
      return TableError(400, "ValidationException", "Item: a string attribute is not UTF-8");
    }
    const Answer answer = backend_.PutItem(caller, itemText);
    if (!answer.ok()) return refused(answer);
    return Reply(200, json::object(), JSON_10);
  }
  return TableError(400, "UnknownOperationException", "Operation " + operation + " is not served");
}

HttpResponse CloudServer::Ready() {
  // The unready callback is optional, and without one the server counts as ready. An empty reason
  // means ready; any other text goes out with a 503, which tells a prober to hold traffic back.
  const std::string reason = options_.unready ? options_.unready() : std::string();
  if (reason.empty()) return Reply(200, {{"status", "ready"}}, JSON);
  return Reply(503, {{"status", "unready"}, {"reason", reason}}, JSON);
}

HttpResponse CloudServer::Metrics() const {
  std::string out;
  // Each writer appends to the same text, so the order here is the order on the page. The store's
  // figures appear only when the options supply them.
  calls_.Write(out);
  if (options_.storeCalls != nullptr) options_.storeCalls->Write(out);
  WriteGauge(out, {"tolvar_open_connections", "Client connections open",
                   [this] { return static_cast<double>(http_.openConnections()); }});
  for (const Gauge& gauge : options_.gauges) WriteGauge(out, gauge);
  return {200, PROMETHEUS_TEXT, {}, out};
}

}  // namespace tolvar
