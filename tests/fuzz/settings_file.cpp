// The settings file as found on the device: whatever it holds, the store opens; a file it
// cannot read is kept byte for byte beside it, and what it does read comes back unchanged
// after the store writes it out again.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "platform/durable_file.h"
#include "platform/file_settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvar;
  namespace fs = std::filesystem;
  const fs::path folder = fuzz::ScratchFolder() / "settings";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string bytes(fuzz::AsText(data, size));
  std::ofstream(folder / "settings.json", std::ios::binary) << bytes;

  int reports = 0;
  FileSettingsStore store(folder, [&](const std::string&) { ++reports; });
  if (reports > 0) {
    fuzz::Check(ReadFile(store.corruptPath()) == bytes, "a broken settings file was not kept as it was");
    fuzz::Check(!fs::exists(store.path()), "a broken settings file was left in place");
    return 0;
  }
  // Rewrite everything read, then read it back: the same keys with the same values.
  store.SetInt("fuzz.marker", 1);
  store.DeleteKey("fuzz.marker");
  FileSettingsStore reopened(folder, [&](const std::string&) { ++reports; });
  fuzz::Check(reports == 0, "the store cannot read its own file");
  fuzz::Check(!reopened.HasKey("fuzz.marker"), "a deleted key came back");
  const nlohmann::json document = nlohmann::json::parse(bytes);
  const nlohmann::json ints = document.value("ints", nlohmann::json::object());
  const nlohmann::json texts = document.value("texts", nlohmann::json::object());
  for (auto& [key, value] : ints.items())
    if (key != "fuzz.marker")
      fuzz::Check(reopened.GetInt(key, -1) == value.get<int>() && reopened.GetInt(key, 1) == value.get<int>(),
                  "an int setting changed through a rewrite");
  for (auto& [key, value] : texts.items())
    if (key != "fuzz.marker")
      fuzz::Check(reopened.GetString(key, "\x01") == value.get<std::string>(), "a text setting changed through a rewrite");
  return 0;
}
