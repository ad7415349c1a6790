#pragma once
// A fresh folder of its own under the system's temporary folder, gone with all it holds
// when this object goes: the data folder of a playtest, a soak or a test.
#include <filesystem>
#include <string_view>

namespace tolvar {

class TemporaryFolder {
 public:
  // "tolvar-playtest" makes /tmp/tolvar-playtest-Ab12Cd. Throws std::runtime_error naming
  // where it could not make one.
  explicit TemporaryFolder(std::string_view prefix);
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tolvar
