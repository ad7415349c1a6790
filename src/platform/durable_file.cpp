/*
 * Replaces a file by writing a temporary beside it, flushing and closing that, then renaming it
 * over the target and flushing the folder. Failures that end the work become exceptions through
 * ThrowErrno, and Descriptor closes the file while they unwind. Reading returns nothing for a
 * missing file, which a caller can tell from an empty one.
 */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace tolvar {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // A close that reports: on some file systems a failed write shows only here.
  int Close() {
    const int result = ::close(fd_);
    // Cleared even when the close failed, so the destructor does not close that number again.
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  // One write may take only part of the bytes: of 10 with 4 accepted, the loop goes on with the
  // last 6.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write", path);
    }
    bytes.remove_prefix(size_t(written));
  }
}

void SyncFolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  // A bare name such as "a.json" has no parent part; its folder is the working folder.
  if (folder.empty()) folder = ".";
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) ThrowErrno("cannot open folder", folder);
  if (::fsync(dir.get()) != 0) ThrowErrno("cannot flush folder", folder);
}

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  // Appended to the whole name, so settings.json gives settings.json.tmp in the same folder; a
  // rename cannot cross file systems.
  temporary += ".tmp";
  return temporary;
}

void DiscardLeftoverTemporary(const std::filesystem::path& path) {
  std::error_code ignored;  // nothing there is the usual case
  std::filesystem::remove(TemporaryPathFor(path), ignored);
}

void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = TemporaryPathFor(path);
  try {
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) ThrowErrno("cannot create", temporary);
    WriteAll(file.get(), bytes, temporary);
    // Must come before the rename, or a crash could leave the final name on bytes that never
    // reached the disk.
    if (::fsync(file.get()) != 0) ThrowErrno("cannot flush", temporary);
    if (file.Close() != 0) ThrowErrno("cannot close", temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) ThrowErrno("cannot replace", path);
  } catch (...) {
    DiscardLeftoverTemporary(path);
    throw;
  }
  // The rename changes the folder, which needs its own flush to outlast a crash.
  SyncFolderOf(path);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    // Only a missing file counts as nothing; a refused permission, for one, throws.
    if (errno == ENOENT) return std::nullopt;
    ThrowErrno("cannot open", path);
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read", path);
    }
    if (got == 0) return content;
    content.append(buffer, size_t(got));
  }
}

std::filesystem::path DefaultDataFolder() {
  // A relative XDG_DATA_HOME is invalid by its own rules and would depend on the working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "tolvar";
  // Reached also when XDG_DATA_HOME is empty or relative.
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "tolvar";
  throw std::runtime_error("no data folder: neither XDG_DATA_HOME nor HOME is set (give --data-dir)");
}

}  // namespace tolvar
