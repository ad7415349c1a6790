#include "maker/shared_stages.h"

#include <nlohmann/json.hpp>

namespace tolvar {
namespace {

constexpr const char* kListKey = "stages";

}  // namespace

std::vector<KeptStage> SharedStages::List(const std::function<void(const std::string&)>& report) const {
  std::vector<KeptStage> stages;
  const std::string text = store_.GetString(kListKey, "");
  if (text.empty()) return stages;
  const nlohmann::json kept = nlohmann::json::parse(text, nullptr, false);
  bool readable = kept.is_array();
  try {
    for (const nlohmann::json& e : readable ? kept : nlohmann::json::array())
      stages.push_back({e.at("code").get<std::string>(), e.value("made", false), e.value("cleared", false),
                        e.value("time", 0.0f), e.value("drags", 0)});
  } catch (const nlohmann::json::exception&) {
    readable = false;
  }
  if (!readable) {
    if (report) report("the kept stages are unreadable; listing none");
    stages.clear();
  }
  return stages;
}

std::optional<KeptStage> SharedStages::Find(const std::string& code) const {
  for (const KeptStage& s : List())
    if (s.code == code) return s;
  return std::nullopt;
}

void SharedStages::Keep(const KeptStage& stage) {
  std::vector<KeptStage> stages = List();
  std::erase_if(stages, [&](const KeptStage& s) { return s.code == stage.code; });
  stages.insert(stages.begin(), stage);
  if (stages.size() > kMostKept) stages.resize(kMostKept);
  Write(stages);
}

void SharedStages::Delete(const std::string& code) {
  std::vector<KeptStage> stages = List();
  std::erase_if(stages, [&](const KeptStage& s) { return s.code == code; });
  Write(stages);
}

void SharedStages::Write(const std::vector<KeptStage>& stages) {
  nlohmann::json list = nlohmann::json::array();
  for (const KeptStage& s : stages)
    list.push_back({{"code", s.code}, {"made", s.made}, {"cleared", s.cleared}, {"time", s.bestTime}, {"drags", s.bestDrags}});
  store_.SetString(kListKey, list.dump());
}

}  // namespace tolvar
