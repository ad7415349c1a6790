#pragma once
// The backend's configuration for this game: its newest version, each stage's optimal move
// count from the catalogue's companion table, and the generator that makes the daily stage
// (the backend knows no game code).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "records/play_proof.h"

namespace tolvar {

BackendConfig GameBackendConfig(std::string newestVersion, std::function<std::int64_t()> now);

// For each stage of the catalogue, in order, a clear its rules believe: the stored solution
// in the least time it takes, rounded up to the next hundredth (above it whatever the
// rounding, and the same time after its trip through a report's text).
std::vector<StageProof> CatalogueProofs();

}  // namespace tolvar
