// The backend's contract on the embedded SQLite store.
#include "backend/sqlite_store.h"
#include "backend_contract.h"

namespace tolvar {
namespace {

BackendWay Embedded(const char* name, SqliteOptions options) {
  return {name, nullptr,
          [options](const BackendSetup& setup) {
            // Both lambdas copy the options, because they run after Embedded has returned.
            return std::make_unique<DirectBackend>(
                [options](const BackendSetup& s) {
                  auto store = std::make_shared<SqliteStore>(s.folder / "tolvar.db", options);
                  // One SqliteStore fills both store roles; the shared pointer beside the two raw
                  // ones keeps it alive.
                  return OpenedStores{store, store.get(), store.get()};
                },
                setup);
          },
          options.singleThreaded};
}

const BackendWay WAYS[] = {
    Embedded("Sqlite", {}),
    Embedded("SqliteSingleThreaded", {.singleThreaded = true}),  // the page's
};

// Test names come from each way's printed form, so these must stay distinct.
INSTANTIATE_TEST_SUITE_P(Stores, BackendContract, ::testing::ValuesIn(WAYS),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tolvar
