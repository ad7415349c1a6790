#pragma once
// A test's server (HttpServer, CloudServer) bound to its port and run on a thread of its
// own until destroyed: declared after what the server answers from, so it stops first.
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tolvar {

template <class Server>
class ServedOnAThread {
 public:
  explicit ServedOnAThread(std::unique_ptr<Server> server) : server_(std::move(server)) {
    std::string error;
    if (!server_->Bind(error)) throw std::runtime_error(error);
    thread_ = std::thread([this] { server_->Run(); });
  }
  ~ServedOnAThread() {
    server_->Stop();
    thread_.join();
  }
  ServedOnAThread(const ServedOnAThread&) = delete;
  ServedOnAThread& operator=(const ServedOnAThread&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

 private:
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

}  // namespace tolvar
