#pragma once
// What the fuzz targets share: a scratch folder per process and a way to say that an input
// broke a promise (abort, so libFuzzer keeps the input).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/temporary_folder.h"

namespace tolvar::fuzz {

// Made on first use, removed when the fuzzer exits.
inline const std::filesystem::path& ScratchFolder() {
  static const TemporaryFolder folder("tolvar-fuzz");
  return folder.path();
}

[[noreturn]] inline void Broken(std::string_view what) {
  std::fprintf(stderr, "promise broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void Check(bool holds, std::string_view what) {
  if (!holds) Broken(what);
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tolvar::fuzz
