#pragma once
// Connections that hold a server's resources and give nothing back, for load runs that
// check a server shrugs them off: idle ones that never send, and trickling ones that send
// a request a byte a second. Each comes from a loopback address of its own kind
// (127.0.2.x idle, 127.0.3.x trickling, 100 to an address, so a server's cap per address
// does not simply turn them away), and one the server closes is opened again, so the
// number stays up for the whole run.
#include <atomic>
#include <thread>
#include <vector>

namespace tolvar {

class StallingConnections {
 public:
  StallingConnections(int port, int idle, int trickling);
  ~StallingConnections();
  StallingConnections(const StallingConnections&) = delete;
  StallingConnections& operator=(const StallingConnections&) = delete;

  // How many the server closed and were opened again, so far.
  long reopened() const { return reopened_.load(); }

 private:
  struct Socket {
    int fd = -1;
    bool trickles = false;
    int index = 0;
  };
  void Open(Socket& socket) const;
  void Keep();

  int port_;
  std::vector<Socket> sockets_;
  std::atomic<bool> stopping_{false};
  std::atomic<long> reopened_{0};
  std::thread keeper_;
};

}  // namespace tolvar
