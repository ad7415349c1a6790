#pragma once
// A fresh folder per test, removed afterwards, with small file helpers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/durable_file.h"

namespace tolvar::testing {

namespace fs = std::filesystem;

class TempFolderTest : public ::testing::Test {
 protected:
  TempFolderTest() {
    std::string pattern = (fs::temp_directory_path() / "tolvar-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = folder = pattern;
  }
  ~TempFolderTest() override { fs::remove_all(root_); }

  void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string Contents(const fs::path& path) { return ReadFile(path).value_or("<missing>"); }

  fs::path folder;  // a test may point it deeper

 private:
  fs::path root_;
};

}  // namespace tolvar::testing
