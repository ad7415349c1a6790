#include "server/server_stores.h"

#include <cstdlib>
#include <stdexcept>

namespace tolvar {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

ServerStores OpenServerStores(const std::string& storeSpec, const std::string& rankingSpec, const std::string& region,
                              const std::string& namePrefix, const StoreCallObserver& observe) {
  ServerStores stores;
  if (storeSpec.rfind("sqlite:", 0) == 0 && storeSpec.size() > 7) {
    stores.sqlite = std::make_unique<SqliteStore>(storeSpec.substr(7), SqliteOptions{.observe = observe});
    stores.table = stores.sqlite.get();
  } else if (storeSpec.rfind("dynamodb:", 0) == 0) {
    const auto endpoint = Endpoint::Parse(storeSpec.substr(9));
    if (!endpoint) throw std::runtime_error("--store " + storeSpec + ": expected dynamodb:http(s)://HOST[:PORT]");
    DynamoTableConfig config;
    config.credentials = {Env("AWS_ACCESS_KEY_ID"), Env("AWS_SECRET_ACCESS_KEY"), Env("AWS_SESSION_TOKEN"), 0};
    if (config.credentials.accessKeyId.empty() || config.credentials.secretKey.empty()) {
      throw std::runtime_error("--store dynamodb: set AWS_ACCESS_KEY_ID and AWS_SECRET_ACCESS_KEY to sign its calls");
    }
    const std::string tableRegion = Env("AWS_REGION").empty() ? region : Env("AWS_REGION");
    config.address = {*endpoint, tableRegion, "dynamodb"};
    config.table = namePrefix + config.table;
    config.metaTable = namePrefix + config.metaTable;
    config.observe = observe;
    stores.dynamo = std::make_unique<DynamoTable>(std::move(config));
    stores.table = stores.dynamo.get();
  } else {
    throw std::runtime_error("--store " + storeSpec + ": expected sqlite:PATH or dynamodb:URL");
  }

  if (rankingSpec == "sqlite") {
    if (!stores.sqlite) throw std::runtime_error("--ranking sqlite: needs --store sqlite:PATH (use redis:URL with DynamoDB)");
    stores.rankings = stores.sqlite.get();
    return stores;
  }
  if (rankingSpec.rfind("redis:", 0) != 0) throw std::runtime_error("--ranking " + rankingSpec + ": expected sqlite or redis:URL");
  const auto address = RedisAddress::Parse(rankingSpec.substr(6));
  if (!address) throw std::runtime_error("--ranking " + rankingSpec + ": expected redis:HOST:PORT");
  stores.redis = std::make_unique<RedisRankings>(*address, namePrefix, observe);
  stores.rankings = stores.redis.get();
  return stores;
}

std::string UnreadyStores(ServerStores& stores) {
  std::string reasons;
  try {
    stores.table->GetItem("admin", "serviceInfo");
  } catch (const std::exception&) {
    reasons = "the table does not answer";
  }
  try {
    stores.rankings->PlayerCount("lb1");
  } catch (const std::exception&) {
    reasons += std::string(reasons.empty() ? "" : "; ") + "the rankings do not answer";
  }
  return reasons;
}

std::vector<Gauge> StoreGauges(ServerStores& stores) {
  std::vector<Gauge> gauges;
  if (SqliteStore* sqlite = stores.sqlite.get()) {
    gauges.push_back({"tolvar_sqlite_log_bytes", "Size of the SQLite write-ahead log file",
                      [sqlite] { return static_cast<double>(sqlite->LogBytes()); }});
  }
  return gauges;
}

std::vector<std::string> StoreNames() { return {"sqlite", "dynamodb", "redis"}; }

}  // namespace tolvar
