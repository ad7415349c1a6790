#pragma once
// The store a server runs on, from its flags: `--store sqlite:PATH | dynamodb:URL` and
// `--ranking sqlite | redis:URL`.
#include <memory>
#include <string>

#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "server/dynamo_table.h"
#include "server/metrics.h"
#include "server/redis_rankings.h"

namespace tolvar {

// The stores that are open and the two parts the backend uses (owned by those above).
struct ServerStores {
  std::unique_ptr<SqliteStore> sqlite;
  std::unique_ptr<DynamoTable> dynamo;
  std::unique_ptr<RedisRankings> redis;
  TableStore* table = nullptr;
  RankingStore* rankings = nullptr;
};

// DynamoDB is signed with AWS_ACCESS_KEY_ID / AWS_SECRET_ACCESS_KEY (AWS_SESSION_TOKEN)
// from the environment, in AWS_REGION or else `region`. Throws std::runtime_error with one
// line naming the flag or service at fault. `namePrefix` goes before every Redis key and
// DynamoDB table name, to keep several servers (or tests) apart in one service.
ServerStores OpenServerStores(const std::string& storeSpec, const std::string& rankingSpec, const std::string& region,
                              const std::string& namePrefix = "", const StoreCallObserver& observe = {});

// Why the stores cannot serve now, or empty: each answers one cheap read.
std::string UnreadyStores(ServerStores& stores);

// The stores' own gauges for the operator (the SQLite log's size).
std::vector<Gauge> StoreGauges(ServerStores& stores);

// The stores' names, as their calls are counted.
std::vector<std::string> StoreNames();

}  // namespace tolvar
