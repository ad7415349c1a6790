#include "load/stalling_connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace tolvar {
namespace {

constexpr int PER_ADDRESS = 100;
constexpr std::string_view REQUEST = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Amz-Target: ";

}  // namespace

StallingConnections::StallingConnections(int port, int idle, int trickling) : port_(port) {
  for (int i = 0; i < idle + trickling; ++i) {
    Socket socket{-1, i >= idle, i < idle ? i : i - idle};
    Open(socket);
    sockets_.push_back(socket);
  }
  keeper_ = std::thread([this] { Keep(); });
}

StallingConnections::~StallingConnections() {
  stopping_ = true;
  keeper_.join();
  for (const Socket& socket : sockets_) {
    if (socket.fd >= 0) ::close(socket.fd);
  }
}

void StallingConnections::Open(Socket& socket) const {
  socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  const std::string from = (socket.trickles ? "127.0.3." : "127.0.2.") + std::to_string(1 + socket.index / PER_ADDRESS);
  ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port_));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(socket.fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(socket.fd);
    socket.fd = -1;
  }
}

void StallingConnections::Keep() {
  std::size_t sent = 0;
  while (!stopping_) {
    for (int tick = 0; tick < 10 && !stopping_; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (Socket& socket : sockets_) {
      // Whatever the server said (a 408 before it closed) is read past to see the close.
      char answer[4096];
      ssize_t got = socket.fd < 0 ? 0 : -1;
      while (socket.fd >= 0 && (got = ::recv(socket.fd, answer, sizeof answer, MSG_DONTWAIT)) > 0) {
      }
      const bool closed = got == 0;
      if (closed) {
        if (socket.fd >= 0) ::close(socket.fd);
        Open(socket);
        ++reopened_;
      } else if (socket.trickles) {
        ::send(socket.fd, &REQUEST[sent % REQUEST.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
    }
    ++sent;
  }
}

}  // namespace tolvar
