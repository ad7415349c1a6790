#include "server/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>

namespace tolvar {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int LISTEN_BACKLOG = 1024;
constexpr std::uint64_t LISTEN_TAG = 0;
constexpr std::uint64_t WAKE_TAG = 1;
constexpr std::uint64_t FIRST_CONNECTION_ID = 2;
constexpr std::size_t READ_CHUNK = 16 * 1024;
constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(100);
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(100);
constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

std::string JsonMessage(std::string_view message) {
  std::string body = R"({"message":")";
  for (const char c : message) {
    if (c == '"' || c == '\\') body += '\\';
    body += c;
  }
  return body + "\"}";
}

std::string Serialized(const HttpResponse& response, bool keepAlive) {
  std::string out;
  out.reserve(response.body.size() + 256);
  out.append("HTTP/1.1 ").append(std::to_string(response.status)).append(" ").append(ReasonPhrase(response.status));
  out.append("\r\nContent-Type: ").append(response.contentType);
  out.append("\r\nContent-Length: ").append(std::to_string(response.body.size()));
  if (!keepAlive) out.append("\r\nConnection: close");
  for (const auto& [name, value] : response.headers) out.append("\r\n").append(name).append(": ").append(value);
  out.append("\r\n\r\n").append(response.body);
  return out;
}

std::string AddressText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

}  // namespace

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
  }
}

// The event loop with its connections, and the workers.
class HttpServer::Loop {
 public:
  Loop(HttpServer& server) : server_(server), options_(server.options_) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    Watch(wake_, WAKE_TAG, EPOLLIN);
    std::random_device seed;
    idPrefix_ = (static_cast<std::uint64_t>(seed()) << 32) ^ seed();
  }
  ~Loop() {
    for (auto& [id, connection] : connections_) ::close(connection.fd);
    ::close(wake_);
    ::close(epoll_);
  }

  void Run(int listenFd) {
    listenFd_ = listenFd;
    Watch(listenFd_, LISTEN_TAG, EPOLLIN);
    for (int i = 0; i < std::max(1, options_.workers); ++i) workers_.emplace_back([this] { Work(); });
    std::vector<epoll_event> events(256);
    auto nextSweep = Clock::now() + SWEEP_INTERVAL;
    while (!(stopping_ && connections_.empty())) {
      const int count = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()),
                                     static_cast<int>(SWEEP_INTERVAL.count()));
      for (int i = 0; i < count; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == LISTEN_TAG) {
          AcceptAll();
        } else if (tag == WAKE_TAG) {
          Woken();
        } else if (const auto found = connections_.find(tag); found != connections_.end()) {
          Ready(found->second, events[i].events);
        }
      }
      const auto now = Clock::now();
      if (now >= nextSweep) {
        Sweep(now);
        nextSweep = now + SWEEP_INTERVAL;
      }
    }
    {
      std::lock_guard lock(jobsMutex_);
      workersDone_ = true;
    }
    jobsWake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  void Stop() {
    stopRequested_ = true;
    Wake();
  }

 private:
  enum class Phase { Idle, Reading, Handling, Writing };

  struct Connection {
    Connection(int fd, std::uint64_t id, std::string peer, const HttpLimits& limits)
        : fd(fd), id(id), peer(std::move(peer)), reader(limits) {}
    int fd;
    std::uint64_t id;
    std::string peer;
    HttpRequestReader reader;
    std::string input;  // read, not yet taken by the reader (the next request's bytes)
    std::string output;
    std::size_t written = 0;
    Phase phase = Phase::Idle;
    Clock::time_point deadline;  // of the phase; none while handling
    Clock::time_point idleSince;
    std::uint32_t events = 0;
    bool closeAfterWrite = false;
    bool peerGone = false;  // hung up while its request was handled
  };

  struct Job {
    std::uint64_t connection;
    HttpRequest request;
  };
  struct Done {
    std::uint64_t connection;
    HttpResponse response;
    bool keepAlive;
  };

  void Watch(int fd, std::uint64_t tag, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  }
  void Interest(Connection& connection, std::uint32_t events) {
    if (connection.events == events) return;
    connection.events = events;
    epoll_event event{};
    event.events = events;
    event.data.u64 = connection.id;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
  }
  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
  }

  void AcceptAll() {
    for (;;) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE) {
          // Out of descriptors: stop listening a moment instead of spinning on the backlog.
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listenFd_, nullptr);
          acceptPausedUntil_ = Clock::now() + ACCEPT_PAUSE;
          Log("out of file descriptors with " + std::to_string(connections_.size()) + " connections open");
        }
        return;
      }
      Admit(fd, AddressText(address));
    }
  }

  void Admit(int fd, std::string peer) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::size_t& fromPeer = perAddress_[peer];
    if (fromPeer >= options_.maxConnectionsPerAddress) {
      SendAndClose(fd, 503, "too many connections from this address");
      if (fromPeer == 0) perAddress_.erase(peer);
      return;
    }
    if (connections_.size() >= options_.maxConnections && !CloseLongestIdle()) {
      SendAndClose(fd, 503, "the server has no room for another connection");
      if (fromPeer == 0) perAddress_.erase(peer);
      return;
    }
    ++fromPeer;
    const std::uint64_t id = nextId_++;
    auto [at, added] = connections_.try_emplace(id, fd, id, std::move(peer), options_.limits);
    Connection& connection = at->second;
    connection.idleSince = Clock::now();
    connection.deadline = connection.idleSince + options_.idleTimeout;
    connection.events = EPOLLIN | EPOLLRDHUP;
    Watch(fd, id, connection.events);
    server_.openConnections_.store(connections_.size(), std::memory_order_relaxed);
  }

  // A connection that is turned away or given up is told why, if its socket takes the
  // few bytes at once.
  static void SendAndClose(int fd, int status, std::string_view reason) {
    const std::string text = Serialized({status, "application/json", {}, JsonMessage(reason)}, false);
    [[maybe_unused]] const auto sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
  }

  bool CloseLongestIdle() {
    Connection* longest = nullptr;
    for (auto& [id, connection] : connections_) {
      if (connection.phase == Phase::Idle && (longest == nullptr || connection.idleSince < longest->idleSince)) {
        longest = &connection;
      }
    }
    if (longest == nullptr) return false;
    Close(*longest);
    return true;
  }

  // `status`: tell the client why first (0: close without a word).
  void Close(Connection& connection, int status = 0, std::string_view reason = {}) {
    if (connection.events != 0 || connection.phase != Phase::Handling) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.fd, nullptr);
    if (status != 0) {
      SendAndClose(connection.fd, status, reason);
    } else {
      ::close(connection.fd);
    }
    const auto peer = perAddress_.find(connection.peer);
    if (peer != perAddress_.end() && --peer->second == 0) perAddress_.erase(peer);
    connections_.erase(connection.id);
    server_.openConnections_.store(connections_.size(), std::memory_order_relaxed);
  }

  void Ready(Connection& connection, std::uint32_t events) {
    switch (connection.phase) {
      case Phase::Handling:
        // Hung up while its answer is being made: nothing left to wait for on the socket.
        if ((events & (EPOLLHUP | EPOLLERR)) != 0) {
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.fd, nullptr);
          connection.peerGone = true;
        }
        return;
      case Phase::Writing:
        if ((events & (EPOLLHUP | EPOLLERR)) != 0) return Close(connection);
        if (Flush(connection)) Process(connection);
        return;
      case Phase::Idle:
      case Phase::Reading:
        Read(connection);
        return;
    }
  }

  void Read(Connection& connection) {
    char buffer[READ_CHUNK];
    const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      Close(connection);
      return;
    }
    if (got < 0) return;
    connection.input.append(buffer, static_cast<std::size_t>(got));
    Process(connection);
  }

  // Feeds what was read to the reader; a complete request goes to the workers.
  void Process(Connection& connection) {
    while (!connection.input.empty() && (connection.phase == Phase::Idle || connection.phase == Phase::Reading)) {
      HttpRequestReader& reader = connection.reader;
      const std::size_t used = reader.Feed(connection.input);
      connection.input.erase(0, used);
      if (connection.phase == Phase::Idle && reader.Started()) {
        connection.phase = Phase::Reading;
        connection.deadline = Clock::now() + options_.requestDeadline;
      }
      switch (reader.state()) {
        case HttpRequestReader::State::Refused: {
          HttpResponse refusal{reader.refusalStatus(), "application/json", {}, JsonMessage(reader.refusalReason())};
          Respond(connection, refusal, false);
          return;
        }
        case HttpRequestReader::State::Complete: {
          HttpRequest request = reader.Take();
          request.peer = connection.peer;
          request.id = RequestId();
          connection.phase = Phase::Handling;
          Interest(connection, 0);
          {
            std::lock_guard lock(jobsMutex_);
            jobs_.push_back({connection.id, std::move(request)});
          }
          jobsWake_.notify_one();
          return;
        }
        case HttpRequestReader::State::NeedMore:
          if (reader.WantsContinue()) {
            reader.ContinueSent();
            [[maybe_unused]] const auto sent =
                ::send(connection.fd, CONTINUE.data(), CONTINUE.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          }
          break;
      }
    }
  }

  std::string RequestId() {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(idPrefix_),
                  static_cast<unsigned long long>(nextRequest_++));
    return text;
  }

  void Respond(Connection& connection, const HttpResponse& response, bool keepAlive) {
    keepAlive = keepAlive && !stopping_;
    connection.output = Serialized(response, keepAlive);
    connection.written = 0;
    connection.closeAfterWrite = !keepAlive;
    connection.phase = Phase::Writing;
    connection.deadline = Clock::now() + options_.writeTimeout;
    if (Flush(connection)) Process(connection);
  }

  // Writes what the socket takes; true when the connection is ready for its next request.
  bool Flush(Connection& connection) {
    while (connection.written < connection.output.size()) {
      const ssize_t sent = ::send(connection.fd, connection.output.data() + connection.written,
                                  connection.output.size() - connection.written, MSG_NOSIGNAL);
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        Interest(connection, EPOLLOUT);
        return false;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) {
        Close(connection);
        return false;
      }
      connection.written += static_cast<std::size_t>(sent);
    }
    if (connection.closeAfterWrite) {
      Close(connection);
      return false;
    }
    connection.output.clear();
    connection.phase = Phase::Idle;
    connection.idleSince = Clock::now();
    connection.deadline = connection.idleSince + options_.idleTimeout;
    Interest(connection, EPOLLIN | EPOLLRDHUP);
    return true;
  }

  void Woken() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read(wake_, &count, sizeof count);
    std::vector<Done> done;
    {
      std::lock_guard lock(doneMutex_);
      done.swap(done_);
    }
    for (Done& answer : done) {
      const auto found = connections_.find(answer.connection);
      if (found == connections_.end()) continue;
      if (found->second.peerGone) {
        Close(found->second);
      } else {
        Respond(found->second, answer.response, answer.keepAlive);
      }
    }
    if (stopRequested_ && !stopping_) BeginStop();
  }

  // No new connections; the idle ones and the half-read requests close, the ones being
  // handled are answered and then closed.
  void BeginStop() {
    stopping_ = true;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listenFd_, nullptr);
    std::vector<std::uint64_t> closing;
    for (auto& [id, connection] : connections_) {
      if (connection.phase == Phase::Idle || connection.phase == Phase::Reading) closing.push_back(id);
    }
    for (const std::uint64_t id : closing) Close(connections_.at(id));
  }

  void Sweep(Clock::time_point now) {
    if (acceptPausedUntil_ && now >= *acceptPausedUntil_ && !stopping_) {
      acceptPausedUntil_.reset();
      Watch(listenFd_, LISTEN_TAG, EPOLLIN);
    }
    std::vector<std::uint64_t> late;
    for (auto& [id, connection] : connections_) {
      if (connection.phase != Phase::Handling && now >= connection.deadline) late.push_back(id);
    }
    for (const std::uint64_t id : late) {
      Connection& connection = connections_.at(id);
      if (connection.phase == Phase::Reading) {
        Close(connection, 408, "the request did not arrive within " +
                                   std::to_string(options_.requestDeadline.count()) + " ms");
      } else {
        Close(connection);
      }
    }
  }

  void Work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(jobsMutex_);
        jobsWake_.wait(lock, [this] { return !jobs_.empty() || workersDone_; });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      const bool keepAlive = job.request.keepAlive;
      HttpResponse response;
      try {
        response = server_.handler_(job.request);
      } catch (const std::exception& error) {
        Log("request " + job.request.id + " failed: " + error.what());
        response = {500, "application/json", {}, JsonMessage("the service could not answer this request")};
      }
      {
        std::lock_guard lock(doneMutex_);
        done_.push_back({job.connection, std::move(response), keepAlive});
      }
      Wake();
    }
  }

  void Log(const std::string& line) const {
    if (options_.log) options_.log(line);
  }

  HttpServer& server_;
  const HttpServerOptions& options_;
  int epoll_ = -1;
  int wake_ = -1;
  int listenFd_ = -1;
  std::atomic<bool> stopRequested_{false};
  bool stopping_ = false;
  std::optional<Clock::time_point> acceptPausedUntil_;
  std::uint64_t nextId_ = FIRST_CONNECTION_ID;
  std::uint64_t idPrefix_ = 0;
  std::uint64_t nextRequest_ = 0;
  std::unordered_map<std::uint64_t, Connection> connections_;
  std::unordered_map<std::string, std::size_t> perAddress_;

  std::vector<std::thread> workers_;
  std::mutex jobsMutex_;
  std::condition_variable jobsWake_;
  std::deque<Job> jobs_;
  bool workersDone_ = false;
  std::mutex doneMutex_;
  std::vector<Done> done_;
};

HttpServer::HttpServer(HttpServerOptions options, Handler handler)
    : options_(std::move(options)), handler_(std::move(handler)) {
  loop_ = std::make_unique<Loop>(*this);
}

HttpServer::~HttpServer() {
  loop_.reset();
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool HttpServer::Bind(std::string& error) {
  const std::string where = options_.host + ":" + std::to_string(options_.port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failed = ::getaddrinfo(options_.host.c_str(), std::to_string(options_.port).c_str(), &hints, &found);
      failed != 0) {
    error = "cannot listen on " + where + ": " + ::gai_strerror(failed);
    return false;
  }
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Reusing an address lets a restarted server bind past connections still closing; it
  // never lets two servers listen on one port (that would take SO_REUSEPORT).
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool bound = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, LISTEN_BACKLOG) == 0;
  const int reason = errno;
  ::freeaddrinfo(found);
  if (!bound) {
    if (fd >= 0) ::close(fd);
    error = "cannot listen on " + where + ": " +
            (reason == EADDRINUSE ? std::string("the port is in use by another program") : std::strerror(reason));
    return false;
  }
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(address).sin_port);
  listenFd_ = fd;
  return true;
}

void HttpServer::Run() { loop_->Run(listenFd_); }

void HttpServer::Stop() { loop_->Stop(); }

}  // namespace tolvar
