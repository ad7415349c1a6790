#pragma once
// The stages made and opened on this device, newest first, in a file of their own in the
// data folder: each by its code, whether it was made here, whether it was cleared here (a
// made stage is shared only once its maker cleared it), and the best time and its drags.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace tolvar {

struct KeptStage {
  std::string code;
  bool made = false;
  bool cleared = false;
  float bestTime = 0;  // seconds, meaningful once cleared
  int bestDrags = 0;
  bool operator==(const KeptStage&) const = default;
};

class SharedStages {
 public:
  // More than a player could page through; the oldest goes when a new one would pass it.
  static constexpr size_t kMostKept = 100;

  explicit SharedStages(SettingsStore& store) : store_(store) {}

  // `report` hears one line when the kept list is unreadable (it then reads as empty).
  std::vector<KeptStage> List(const std::function<void(const std::string&)>& report = {}) const;
  std::optional<KeptStage> Find(const std::string& code) const;
  // Puts the stage first, in place of its code's entry if there was one.
  void Keep(const KeptStage& stage);
  void Delete(const std::string& code);

 private:
  void Write(const std::vector<KeptStage>& stages);
  SettingsStore& store_;
};

}  // namespace tolvar
