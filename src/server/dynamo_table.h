#pragma once
// The table, links and nicknames in DynamoDB through its JSON 1.0 API, signed. Items keep
// their attributes as plain attributes beside `uid` and `ctg`, plus a number `rev` that
// every write raises; a write names the revision it expects in a ConditionExpression, so a
// stale save never overwrites a newer one. Links, sign-ins and nicknames are items of a
// second table with the same keys ("owner|uid", "signin|id", "nick|key"; ctg "-").
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "wire/aws_request.h"
#include "backend/store.h"

namespace tolvar {

struct DynamoTableConfig {
  ServiceAddress address;
  AwsCredentials credentials;
  std::string table = "tolvar";
  std::string metaTable = "tolvar-meta";
  std::function<std::int64_t()> now;
  StoreCallObserver observe;  // told of each request to the service
};

class DynamoError : public std::runtime_error {
 public:
  DynamoError(std::string type, const std::string& message)
      : std::runtime_error("dynamodb: " + type + ": " + message), type(std::move(type)) {}
  std::string type;
};

// Thread-safe: calls run side by side, each on a pooled connection of its own; a call
// that the service throttles or fails inside is retried after a growing, jittered pause.
class DynamoTable : public TableStore {
 public:
  // Creates both tables when they do not exist yet. Throws DynamoError when the service
  // cannot be reached or refuses.
  explicit DynamoTable(DynamoTableConfig config);
  ~DynamoTable() override;

  std::optional<StoredItem> GetItem(std::string_view uid, std::string_view ctg) override;
  std::optional<std::int64_t> PutItem(std::string_view uid, std::string_view ctg, std::string_view attributes,
                                      std::optional<std::int64_t> expectedRevision) override;
  bool IsLinked(std::string_view identity, std::string_view uid) override;
  bool ClaimAccount(std::string_view identity, std::string_view uid) override;
  void Link(std::string_view identity, std::string_view uid) override;
  std::optional<std::string> AccountOfSignIn(std::string_view signInId) override;
  bool LinkSignIn(std::string_view signInId, std::string_view uid) override;
  bool ClaimNick(std::string_view nickKey, std::string_view uid) override;
  void ReleaseNick(std::string_view nickKey, std::string_view uid) override;

 private:
  nlohmann::json Call(const std::string& operation, const nlohmann::json& body);
  // False when the write's condition failed.
  bool Conditional(const std::string& operation, const nlohmann::json& body);
  void EnsureTable(const std::string& name);
  std::optional<nlohmann::json> MetaItem(const std::string& uid);

  // One request on a connection of the pool (taken, or opened when none is idle).
  HttpReply Send(const std::string& operation, const std::string& body);

  DynamoTableConfig config_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<HttpConnection>> idle_;
};

}  // namespace tolvar
