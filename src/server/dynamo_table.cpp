#include "server/dynamo_table.h"

#include <chrono>
#include <random>
#include <thread>

#include "wire/dynamo_json.h"

namespace tolvar {
namespace {

using nlohmann::json;

// Counts all tries, the first included: five tries with at most four pauses, whose upper limits
// are 25, 50, 100 and 200 ms.
constexpr int RETRIES = 5;
constexpr int FIRST_BACKOFF_MS = 25;
constexpr auto CALL_TIMEOUT = std::chrono::seconds(5);
// Rounds of read and conditional write for a put without an expected revision.
constexpr int PUT_ATTEMPTS = 8;
// With 100 ms between looks, about 10 seconds plus the time of the calls.
constexpr int TABLE_WAITS = 100;
// The second table also has ctg in its key but needs just one item per uid, so its items share
// this fixed value.
constexpr const char* META_CTG = "-";

json Key(std::string_view uid, std::string_view ctg) {
  return {{"uid", {{"S", std::string(uid)}}}, {"ctg", {{"S", std::string(ctg)}}}};
}

// Told by type, because DynamoDB sends these with status 400, which would otherwise count as a
// final refusal.
bool Throttled(const ServiceError& error) {
  return error.type == "ThrottlingException" || error.type == "ProvisionedThroughputExceededException" ||
         error.type == "RequestLimitExceeded";
}

}  // namespace

// The clock must be set before the tables are checked, since those calls are already signed with
// config_.now(). Construction talks to the service and throws DynamoError when a table cannot be
// had.
DynamoTable::DynamoTable(DynamoTableConfig config) : config_(std::move(config)) {
  if (!config_.now) {
    config_.now = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  EnsureTable(config_.table);
  EnsureTable(config_.metaTable);
}

DynamoTable::~DynamoTable() = default;

// Makes one try. The lock is released during the network call, so threads run in parallel, each
// with its own connection. The idle list grows to the largest number of calls that were in flight
// together.
HttpReply DynamoTable::Send(const std::string& operation, const std::string& body) {
  std::unique_ptr<HttpConnection> connection;
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!connection) connection = std::make_unique<HttpConnection>(CALL_TIMEOUT);
  const auto start = std::chrono::steady_clock::now();
  HttpReply reply = PostToService(*connection, config_.address, "/",
                                  {{"Content-Type", "application/x-amz-json-1.0"},
                                   {"X-Amz-Target", "DynamoDB_20120810." + operation}},
                                  body, &config_.credentials, config_.now());
  // Runs once per try, so a call that succeeds on its third try reports three times. A failed
  // condition or another refusal with status below 500 is reported with empty text, as the service
  // did answer.
  if (config_.observe) {
    const auto error = ErrorOf(reply);
    const bool failed = error && (reply.status == 0 || reply.status >= 500 || Throttled(*error));
    config_.observe("dynamodb", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    failed ? operation + ": " + error->type + ": " + error->message : std::string());
  }
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
  return reply;
}

// Returns the parsed answer or throws DynamoError with the service's error type, which callers
// compare to tell expected refusals from real ones. No answer (status 0), a 5xx status and
// throttling are retried; other errors throw at once.
json DynamoTable::Call(const std::string& operation, const json& body) {
  const std::string text = body.dump();
  // One generator per thread, as sharing one would need a lock.
  thread_local std::mt19937 random(std::random_device{}());
  for (int attempt = 0;; ++attempt) {
    const HttpReply reply = Send(operation, text);
    const auto error = ErrorOf(reply);
    if (!error) {
      json parsed = json::parse(reply.body, nullptr, false);
      if (parsed.is_discarded()) throw DynamoError("SerializationException", operation + ": answer is not JSON");
      return parsed;
    }
    if (attempt + 1 < RETRIES && (reply.status == 0 || reply.status >= 500 || Throttled(*error))) {
      // Full jitter: servers throttled together must not all come back in the same instant.
      const int ceiling = FIRST_BACKOFF_MS << attempt;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1, ceiling)(random)));
      continue;
    }
    throw DynamoError(error->type, operation + ": " + error->message);
  }
}

// False means just that the condition did not hold. Every other error still throws, so an outage
// is not mistaken for a taken nickname or account.
bool DynamoTable::Conditional(const std::string& operation, const json& body) {
  try {
    Call(operation, body);
    return true;
  } catch (const DynamoError& error) {
    if (error.type == "ConditionalCheckFailedException") return false;
    throw;
  }
}

// Can run in several servers starting at once: if another one creates the table first,
// ResourceInUseException is accepted and the wait below covers both cases. A table found in a
// state other than ACTIVE also goes on to that wait.
void DynamoTable::EnsureTable(const std::string& name) {
  try {
    if (Call("DescribeTable", {{"TableName", name}})["Table"].value("TableStatus", "") == "ACTIVE") return;
  } catch (const DynamoError& error) {
    if (error.type != "ResourceNotFoundException") throw;
    try {
      Call("CreateTable", {{"TableName", name},
                           {"AttributeDefinitions",
                            {{{"AttributeName", "uid"}, {"AttributeType", "S"}},
                             {{"AttributeName", "ctg"}, {"AttributeType", "S"}}}},
                           {"KeySchema",
                            {{{"AttributeName", "uid"}, {"KeyType", "HASH"}},
                             {{"AttributeName", "ctg"}, {"KeyType", "RANGE"}}}},
                           {"BillingMode", "PAY_PER_REQUEST"}});
    } catch (const DynamoError& creating) {
      if (creating.type != "ResourceInUseException") throw;
    }
  }
  for (int wait = 0; wait < TABLE_WAITS; ++wait) {
    if (Call("DescribeTable", {{"TableName", name}})["Table"].value("TableStatus", "") == "ACTIVE") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw DynamoError("ResourceInUseException", name + ": table did not become active");
}

// Removes the key and rev, which PutItem adds, so the attributes come back as the caller stored
// them. The consistent read shows every write completed before it.
std::optional<StoredItem> DynamoTable::GetItem(std::string_view uid, std::string_view ctg) {
  const json answer = Call("GetItem", {{"TableName", config_.table}, {"Key", Key(uid, ctg)}, {"ConsistentRead", true}});
  if (!answer.contains("Item")) return std::nullopt;
  json plain = FromAttributeValues(answer["Item"]);
  const std::int64_t revision = plain.value("rev", std::int64_t{0});
  plain.erase("uid");
  plain.erase("ctg");
  plain.erase("rev");
  return StoredItem{std::string(uid), std::string(ctg), plain.dump(), revision};
}

// With an expected revision there is one conditional write, and a mismatch returns nothing.
// Without one, the current revision is read and used as the condition, and a write that slips in
// between causes another round. Attributes that are not valid JSON throw before anything is sent.
std::optional<std::int64_t> DynamoTable::PutItem(std::string_view uid, std::string_view ctg,
                                                 std::string_view attributes,
                                                 std::optional<std::int64_t> expectedRevision) {
  json item = ToAttributeValues(json::parse(attributes));
  // Set after the conversion, so attributes of the same name in the caller's JSON cannot change
  // the key.
  item["uid"] = {{"S", std::string(uid)}};
  item["ctg"] = {{"S", std::string(ctg)}};
  for (int attempt = 0; attempt < PUT_ATTEMPTS; ++attempt) {
    std::int64_t expected = 0;
    if (expectedRevision) {
      expected = *expectedRevision;
    } else {
      // Fetches rev alone, as the rest of the item is about to be replaced.
      const json current = Call("GetItem", {{"TableName", config_.table},
                                            {"Key", Key(uid, ctg)},
                                            {"ConsistentRead", true},
                                            {"ProjectionExpression", "#r"},
                                            {"ExpressionAttributeNames", {{"#r", "rev"}}}});
      expected = current.contains("Item") ? FromAttributeValues(current["Item"]).value("rev", std::int64_t{0}) : 0;
    }
    item["rev"] = {{"N", std::to_string(expected + 1)}};
    json put = {{"TableName", config_.table}, {"Item", item}};
    // Revision 0 stands for no item, and a stored item has its key attribute uid, so this
    // condition holds only when there is none. For an expected 3, the item is written with rev 4
    // on condition that the stored rev is still 3, and 4 is returned.
    if (expected == 0) {
      put["ConditionExpression"] = "attribute_not_exists(#u)";
      put["ExpressionAttributeNames"] = {{"#u", "uid"}};
    } else {
      put["ConditionExpression"] = "#r = :r";
      put["ExpressionAttributeNames"] = {{"#r", "rev"}};
      put["ExpressionAttributeValues"] = {{":r", {{"N", std::to_string(expected)}}}};
    }
    if (Conditional("PutItem", put)) return expected + 1;
    if (expectedRevision) return std::nullopt;  // the caller's condition failed
  }
  throw DynamoError("ConditionalCheckFailedException", "PutItem: the item kept changing meanwhile");
}

// Returns the attribute values unconverted, because the ids are a string set, which
// FromAttributeValues rejects.
std::optional<json> DynamoTable::MetaItem(const std::string& uid) {
  const json answer =
      Call("GetItem", {{"TableName", config_.metaTable}, {"Key", Key(uid, META_CTG)}, {"ConsistentRead", true}});
  if (!answer.contains("Item")) return std::nullopt;
  return answer["Item"];
}

bool DynamoTable::IsLinked(std::string_view identity, std::string_view uid) {
  const auto owners = MetaItem("owner|" + std::string(uid));
  if (!owners || !owners->contains("ids")) return false;
  for (const json& id : (*owners)["ids"].value("SS", json::array())) {
    if (id == std::string(identity)) return true;
  }
  return false;
}

// ADD takes a set (:i) while contains looks for a single string (:id), so the identity is passed
// in both forms. Adding one that is already present leaves the set unchanged.
bool DynamoTable::ClaimAccount(std::string_view identity, std::string_view uid) {
  // One conditional write on the account's item: free, or already this identity's.
  return Conditional("UpdateItem", {{"TableName", config_.metaTable},
                                    {"Key", Key("owner|" + std::string(uid), META_CTG)},
                                    {"UpdateExpression", "ADD ids :i"},
                                    {"ConditionExpression", "attribute_not_exists(ids) OR contains(ids, :id)"},
                                    {"ExpressionAttributeValues",
                                     {{":i", {{"SS", {std::string(identity)}}}}, {":id", {{"S", std::string(identity)}}}}}});
}

// UpdateItem creates the item when it is missing, and a repeated ADD changes nothing, so Call may
// retry this.
void DynamoTable::Link(std::string_view identity, std::string_view uid) {
  // One item per account with the set of its identities: one atomic write per link.
  Call("UpdateItem", {{"TableName", config_.metaTable},
                      {"Key", Key("owner|" + std::string(uid), META_CTG)},
                      {"UpdateExpression", "ADD ids :i"},
                      {"ExpressionAttributeValues", {{":i", {{"SS", {std::string(identity)}}}}}}});
}

std::optional<std::string> DynamoTable::AccountOfSignIn(std::string_view signInId) {
  const auto item = MetaItem("signin|" + std::string(signInId));
  if (!item || !item->contains("account")) return std::nullopt;
  return (*item)["account"].value("S", "");
}

// The prefixes "signin|", "nick|" and "owner|" keep the three kinds of item apart in one table.
bool DynamoTable::LinkSignIn(std::string_view signInId, std::string_view uid) {
  return Conditional("PutItem", {{"TableName", config_.metaTable},
                                 {"Item",
                                  {{"uid", {{"S", "signin|" + std::string(signInId)}}},
                                   {"ctg", {{"S", META_CTG}}},
                                   {"account", {{"S", std::string(uid)}}}}},
                                 {"ConditionExpression", "attribute_not_exists(#u)"},
                                 {"ExpressionAttributeNames", {{"#u", "uid"}}}});
}

// With the key held by account A, a claim by A rewrites the same item and gives true, while one by
// B gives false and leaves it alone.
bool DynamoTable::ClaimNick(std::string_view nickKey, std::string_view uid) {
  return Conditional("PutItem", {{"TableName", config_.metaTable},
                                 {"Item",
                                  {{"uid", {{"S", "nick|" + std::string(nickKey)}}},
                                   {"ctg", {{"S", META_CTG}}},
                                   {"account", {{"S", std::string(uid)}}}}},
                                 {"ConditionExpression", "attribute_not_exists(#u) OR #a = :a"},
                                 {"ExpressionAttributeNames", {{"#u", "uid"}, {"#a", "account"}}},
                                 {"ExpressionAttributeValues", {{":a", {{"S", std::string(uid)}}}}}});
}

// The condition also fails when the item is missing. The result is dropped on purpose: in both
// cases this uid holds nothing to release.
void DynamoTable::ReleaseNick(std::string_view nickKey, std::string_view uid) {
  Conditional("DeleteItem", {{"TableName", config_.metaTable},
                             {"Key", Key("nick|" + std::string(nickKey), META_CTG)},
                             {"ConditionExpression", "#a = :a"},
                             {"ExpressionAttributeNames", {{"#a", "account"}}},
                             {"ExpressionAttributeValues", {{":a", {{"S", std::string(uid)}}}}}});
}

}  // namespace tolvar
