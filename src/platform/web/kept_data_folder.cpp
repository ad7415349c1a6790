#include "platform/web/kept_data_folder.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tolvar {

namespace {

KeptDataFolder* current = nullptr;  // the one the page's reports reach

}  // namespace

KeptDataFolder::KeptDataFolder() { current = this; }

KeptDataFolder::~KeptDataFolder() {
  if (current == this) current = nullptr;
}

void KeptDataFolder::Report(const DataFolderReport& report) {
  if (report.kept) keptThrough_ = std::max(keptThrough_, report.through);
  for (const Listener& listener : listeners_) listener(report);
}

}  // namespace tolvar

using tolvar::current;

extern "C" {

// Batch numbers cross to the page as doubles: whole numbers to 2^53, past any page's life.
EMSCRIPTEN_KEEPALIVE double tolvar_data_seal() { return current ? double(current->Seal()) : 0; }

EMSCRIPTEN_KEEPALIVE void tolvar_data_kept(double through) {
  if (current) current->Report({static_cast<std::uint64_t>(through), true, {}, {}});
}

// `filesJson`: the names of the files whose changes were lost, as a JSON array.
EMSCRIPTEN_KEEPALIVE void tolvar_data_lost(double through, const char* filesJson, const char* why) {
  if (!current) return;
  tolvar::DataFolderReport report{static_cast<std::uint64_t>(through), false, {}, why ? why : ""};
  const nlohmann::json files = nlohmann::json::parse(filesJson ? filesJson : "[]", nullptr, false);
  if (files.is_array())
    for (const auto& name : files)
      if (name.is_string()) report.files.push_back(name.get<std::string>());
  current->Report(report);
}
}
