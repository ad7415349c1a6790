#pragma once
// The backend's configuration for this game: its newest version, each stage's optimal move
// count from the catalogue's companion table, and the generator that makes the daily stage
// (the backend knows no game code).
#include <cstdint>
#include <functional>
#include <string>

#include "backend/backend.h"

namespace tolvar {

BackendConfig GameBackendConfig(std::string newestVersion, std::function<std::int64_t()> now);

}  // namespace tolvar
