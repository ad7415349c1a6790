#pragma once
// A fresh folder per test, removed afterwards, with small file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/durable_file.h"
#include "platform/temporary_folder.h"

namespace tolvar::testing {

namespace fs = std::filesystem;

class TempFolderTest : public ::testing::Test {
  TemporaryFolder root_{"tolvar-test"};  // made before `folder`, which starts out in it

 protected:
  void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string Contents(const fs::path& path) { return ReadFile(path).value_or("<missing>"); }

  fs::path folder = root_.path();  // a test may point it deeper
};

}  // namespace tolvar::testing
