// The backend's contract on the embedded SQLite store.
#include "backend/sqlite_store.h"
#include "backend_contract.h"

namespace tolvar {
namespace {

const BackendWay WAYS[] = {
    {"Sqlite", nullptr,
     [](const BackendSetup& setup) {
       return std::make_unique<DirectBackend>(
           [](const BackendSetup& s) {
             auto store = std::make_shared<SqliteStore>(s.folder / "tolvar.db");
             return OpenedStores{store, store.get(), store.get()};
           }, setup);
     }},
};

INSTANTIATE_TEST_SUITE_P(Stores, BackendContract, ::testing::ValuesIn(WAYS),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tolvar
