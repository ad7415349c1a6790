#include "server/server_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/crypto.h"

namespace tolvar {
namespace {

constexpr std::size_t SECRET_BYTES = 32;

std::string Failure(const std::filesystem::path& file, const std::string& why) { return file.string() + ": " + why; }

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::string LoadOrCreateSecret(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string secret = Hex(RandomBytes(SECRET_BYTES));
    const std::string line = secret + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
      std::filesystem::remove(file);
      throw std::runtime_error(Failure(file, "cannot write the new secret"));
    }
    return secret;
  }
  if (errno != EEXIST) throw std::runtime_error(Failure(file, std::string("cannot create: ") + std::strerror(errno)));

  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) throw std::runtime_error(Failure(file, std::strerror(errno)));
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw std::runtime_error(Failure(file, "readable by others; make it private (chmod 600)"));
  }
  std::ifstream in(file);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) throw std::runtime_error(Failure(file, "cannot read"));
  const std::string secret = Trimmed(bytes.str());
  if (secret.size() < SECRET_BYTES) throw std::runtime_error(Failure(file, "secret shorter than 32 characters"));
  return secret;
}

}  // namespace tolvar
