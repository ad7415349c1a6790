/*
 * Creates a uniquely named folder with mkdtemp and deletes its whole tree on destruction.
 */
#include "platform/temporary_folder.h"

#include <stdlib.h>  // mkdtemp

#include <stdexcept>
#include <string>
#include <system_error>

namespace tolvar {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  std::error_code ec;
  const fs::path system = fs::temp_directory_path(ec);
  std::string pattern = (system / (std::string(prefix) + "-XXXXXX")).string();
  if (ec || !mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder in " + system.string());
  // mkdtemp has replaced the X's in place, so pattern now holds the real name.
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // A failed removal lands here instead of being thrown out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace tolvar
