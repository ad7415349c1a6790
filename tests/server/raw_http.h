#pragma once
// HTTP spoken by hand over plain sockets, for probes that send what no client library
// would: bodies past the limit, endless heads, a byte a second, from chosen loopback
// addresses (all of 127.0.0.0/8 reaches this machine; "::1" connects over IPv6).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tolvar {

class RawConnection {
 public:
  explicit RawConnection(int port, const std::string& from = "127.0.0.1") {
    if (from == "::1") {
      fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in6 remote{};
      remote.sin6_family = AF_INET6;
      remote.sin6_port = htons(static_cast<std::uint16_t>(port));
      remote.sin6_addr = in6addr_loopback;
      connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
      return;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // False once the server closed or reset the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // Reads what arrives within `wait`; `closed()` tells whether the server ended it.
  const std::string& Receive(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!closed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd ready{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[16384];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed_ = true;
      } else {
        received_.append(buffer, static_cast<std::size_t>(got));
      }
    }
    return received_;
  }
  bool closed() const { return closed_; }
  // The status code of the first answer received; 0 before one arrived.
  int status() const {
    if (received_.rfind("HTTP/1.", 0) != 0 || received_.size() < 12) return 0;
    return std::atoi(received_.c_str() + 9);
  }
  std::string body() const {
    const std::size_t end = received_.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : received_.substr(end + 4);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

struct RawHttp {
  struct Reply {
    int status = 0;
    std::string body;
  };
  // One request on a connection of its own, closed after the answer.
  static Reply Request(int port, const std::string& method, const std::string& path, const std::string& headers = "",
                       const std::string& body = "", const std::string& from = "127.0.0.1") {
    RawConnection connection(port, from);
    if (!connection.connected()) return {};
    connection.Send(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    connection.Receive(std::chrono::seconds(5));
    return {connection.status(), connection.body()};
  }
  static Reply Get(int port, const std::string& path) { return Request(port, "GET", path); }
  static bool Connects(int port) { return RawConnection(port).connected(); }
};

}  // namespace tolvar
