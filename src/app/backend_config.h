#pragma once
// The backend's configuration for this game: its newest version and each stage's optimal
// move count from the catalogue's companion table (the backend knows no game code).
#include <cstdint>
#include <functional>
#include <string>

#include "backend/backend.h"

namespace tolvar {

BackendConfig GameBackendConfig(std::string newestVersion, std::function<std::int64_t()> now);

}  // namespace tolvar
