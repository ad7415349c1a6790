#include "platform/file_settings_store.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"

namespace tolvar {

using nlohmann::json;

namespace {

// File layout: {"ints": {"key": 1}, "texts": {"key": "value"}}; a key lives in one of them.
constexpr const char* kInts = "ints";
constexpr const char* kTexts = "texts";

// Gives back the complete map or throws, so one bad entry rejects the whole file and no half-read
// settings get out.
std::map<std::string, std::variant<int, std::string>> Parse(const std::string& text) {
  const json document = json::parse(text);  // throws on malformed text
  if (!document.is_object()) throw std::runtime_error("not a JSON object");
  std::map<std::string, std::variant<int, std::string>> values;
  for (auto& [section, entries] : document.items()) {
    if (section != kInts && section != kTexts) throw std::runtime_error("unknown section '" + section + "'");
    if (!entries.is_object()) throw std::runtime_error("section '" + section + "' is not an object");
    for (auto& [key, value] : entries.items()) {
      // The range is tested before narrowing to int: 3000000000 is an integer but too large, so it
      // is refused rather than wrapped. The emplace comes last and fails for a key already taken
      // from the other section.
      const bool inserted =
          section == kInts
              ? value.is_number_integer() && value.get<long long>() >= std::numeric_limits<int>::min() &&
                    value.get<long long>() <= std::numeric_limits<int>::max() &&
                    values.emplace(key, int(value.get<long long>())).second
              : value.is_string() && values.emplace(key, value.get<std::string>()).second;
      if (!inserted) throw std::runtime_error("bad or repeated value for key " + json(key).dump());
    }
  }
  return values;
}

}  // namespace

FileSettingsStore::FileSettingsStore(const std::filesystem::path& folder, Report report, const std::string& name)
    : path_(folder / (name + ".json")), report_(std::move(report)) {
  if (!report_) report_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  std::filesystem::create_directories(folder);
  DiscardLeftoverTemporary(path_);
  Load();
}

std::filesystem::path FileSettingsStore::corruptPath() const {
  std::filesystem::path corrupt = path_;
  return corrupt.replace_extension(".corrupt");
}

void FileSettingsStore::Load() {
  std::string problem;
  try {
    const std::optional<std::string> text = ReadFile(path_);
    // No file yet, as on a first start: the map stays empty and nothing is reported.
    if (!text) return;
    values_ = Parse(*text);
    return;
  } catch (const std::exception& e) {
    problem = e.what();
  }
  // Keep the broken file for whoever wants to look at it; the next write would replace it.
  std::error_code moveError;
  // If the move fails too, the constructor throws; carrying on would let the next write replace
  // the only copy of the broken file.
  std::filesystem::rename(path_, corruptPath(), moveError);
  if (moveError)
    throw std::runtime_error("settings file " + path_.string() + " is unreadable (" + problem +
                             ") and cannot be moved aside: " + moveError.message());
  report_("settings file " + path_.string() + " is unreadable (" + problem + "); moved to " +
          corruptPath().string() + ", starting from defaults");
}

bool FileSettingsStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

int FileSettingsStore::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A key held as the other type gives the fallback, although HasKey says true for it.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : fallback;
}

std::string FileSettingsStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : fallback;
}

void FileSettingsStore::SetInt(const std::string& key, int value) { Put(key, value); }

void FileSettingsStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }

void FileSettingsStore::Put(const std::string& key, Value value) {
  // The value is passed as a copy because it is still needed below when the key exists.
  auto [it, inserted] = values_.try_emplace(key, value);
  if (!inserted) {
    // Setting 5 over 5 costs no disk write, unless an earlier write failed; then even an unchanged
    // value is a chance to retry. A new value may change the key's type, which moves it to the
    // other section on saving.
    if (it->second == value && !unsaved_) return;
    it->second = std::move(value);
  }
  Save();
}

void FileSettingsStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) > 0 || unsaved_) Save();
}

void FileSettingsStore::Save() {
  // Both sections are written even when empty.
  json document = {{kInts, json::object()}, {kTexts, json::object()}};
  for (auto& [key, value] : values_) {
    if (const int* number = std::get_if<int>(&value)) document[kInts][key] = *number;
    else document[kTexts][key] = std::get<std::string>(value);
  }
  try {
    // Bytes that are not UTF-8 cannot travel in JSON; they are kept as U+FFFD rather than
    // failing the whole write.
    WriteFileDurably(path_, document.dump(1, '\t', false, json::error_handler_t::replace) + "\n");
    unsaved_ = false;
  } catch (const std::exception& e) {
    // Swallowed here so that a full disk, for example, does not throw out of a setter.
    NotSaved(e.what());
  }
}

void FileSettingsStore::NotSaved(const std::string& why) {
  // The values stay in memory.
  unsaved_ = true;
  report_("settings not saved: " + why);
}

}  // namespace tolvar
