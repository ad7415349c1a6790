#pragma once
// A store of settings kept in one file of the data folder (settings.json for the settings,
// stages.json for the stages made and opened on this device). Every change is written
// through at once, durably, so a crash loses at most the change it interrupted.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "platform/services.h"

namespace tolvar {

class FileSettingsStore : public SettingsStore {
 public:
  // One line for the player or maintainer: a broken file moved aside, a write that failed.
  using Report = std::function<void(const std::string& line)>;

  // Opens the store NAME.json in `folder` (created when missing). A file that cannot be read
  // or parsed is moved aside to NAME.corrupt and reported; the store then starts from
  // defaults. Without `report`, lines go to stderr.
  explicit FileSettingsStore(const std::filesystem::path& folder, Report report = {}, const std::string& name = "settings");

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int fallback = 0) const override;
  std::string GetString(const std::string& key, const std::string& fallback = "") const override;
  void SetInt(const std::string& key, int value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path corruptPath() const;

  // A write that failed, here or later where the file is kept (a page's storage): reported,
  // and the next write tries again with everything.
  void NotSaved(const std::string& why);

 private:
  using Value = std::variant<int, std::string>;
  void Load();
  void Put(const std::string& key, Value value);
  void Save();

  std::filesystem::path path_;
  Report report_;
  std::map<std::string, Value> values_;
  bool unsaved_ = false;  // the last write failed: memory is ahead of the disk
};

}  // namespace tolvar
