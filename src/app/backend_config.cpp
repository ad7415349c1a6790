#include "app/backend_config.h"

#include "board/stage_optima.h"
#include "solver/daily_stage.h"

namespace tolvar {

BackendConfig GameBackendConfig(std::string newestVersion, std::function<std::int64_t()> now) {
  BackendConfig config;
  config.newestVersion = std::move(newestVersion);
  config.now = std::move(now);
  // Where the optimum is not proven, the best known solution stands for it.
  for (const StageOptimum& stage : StageOptima()) config.optimalMoves.push_back(stage.moves);
  config.stageCount = static_cast<int>(config.optimalMoves.size());
  config.makeDaily = [](const std::string& date) { return solver::MakeDailyStage(date); };
  return config;
}

}  // namespace tolvar
