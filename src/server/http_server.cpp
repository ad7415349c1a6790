#include "server/http_server.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <strings.h>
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
constexpr std::uint64_t FIRST_CONNECTION_ID = 1;
constexpr std::size_t READ_CHUNK = 16 * 1024;
constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(100);
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(100);
// While stopping, a connection taken that has not sent its first request yet may have it
// on the way: it is given this long before it is closed.
constexpr auto FIRST_REQUEST_GRACE = std::chrono::seconds(1);
constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

// Puts a backslash before each quote and backslash, which would otherwise end or bend the JSON
// string: a "b" becomes {"message":"a \"b\""}.
std::string JsonMessage(std::string_view message) {
  std::string body = R"({"message":")";
  for (const char c : message) {
    if (c == '"' || c == '\\') body += '\\';
    body += c;
  }
  return body + "\"}";
}

// The answer to HEAD names the length of the body GET would get, and carries none; a 304
// has no body at all.
std::string Serialized(const HttpResponse& response, bool keepAlive, bool headOnly = false) {
  std::string out;
  out.reserve(response.body.size() + 256);
  out.append("HTTP/1.1 ").append(std::to_string(response.status)).append(" ").append(ReasonPhrase(response.status));
  out.append("\r\nContent-Type: ").append(response.contentType);
  if (response.status != 304) out.append("\r\nContent-Length: ").append(std::to_string(response.body.size()));
  if (!keepAlive) out.append("\r\nConnection: close");
  for (const auto& [name, value] : response.headers) out.append("\r\n").append(name).append(": ").append(value);
  out.append("\r\n\r\n");
  if (!headOnly) out.append(response.body);
  return out;
}

// The text leaves out the port, so all connections of one host share one key in perAddress_. Any
// other address family gives an empty string.
std::string AddressText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

// The pause an answer asks of its client (Retry-After in seconds), at most a minute.
std::chrono::seconds RetryAfter(const HttpResponse& response) {
  for (const auto& [name, value] : response.headers) {
    if (::strcasecmp(name.c_str(), "Retry-After") == 0) {
      return std::chrono::seconds(std::clamp(std::atoi(value.c_str()), 0, 60));
    }
  }
  return std::chrono::seconds(0);
}

// Every X-Forwarded-For header of a request, joined as one list; null when none came.
std::optional<std::string> ForwardedFor(const HttpRequest& request) {
  std::optional<std::string> joined;
  for (const auto& [name, value] : request.headers) {
    if (name.size() != 15 || ::strncasecmp(name.c_str(), "X-Forwarded-For", 15) != 0) continue;
    joined = joined ? *joined + "," + value : value;
  }
  return joined;
}

// Makes the listening socket drop new connections' first packets (a bare SYN) while
// letting handshakes already under way complete, so that it can be emptied and closed
// with nobody left between: whoever the system took is served, a later client's
// connection attempt is refused once the socket is closed.
void RefuseNewConnections(int listenFd) {
  constexpr std::uint32_t TCP_FLAGS_OFFSET = 13;  // in the TCP header, where the filter starts
  constexpr std::uint32_t SYN = 0x02, ACK = 0x10;
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_B | BPF_ABS, TCP_FLAGS_OFFSET),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, SYN | ACK),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYN, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, 0),
      BPF_STMT(BPF_RET | BPF_K, 0xffffffff),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
  ::setsockopt(listenFd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

}  // namespace

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 304: return "Not Modified";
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

// The threads with the epoll set, the connections and their counts.
class HttpServer::Pool {
 public:
  explicit Pool(HttpServer& server) : server_(server), options_(server.options_) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    std::random_device seed;
    // Two 32-bit draws fill the upper and lower half, so request ids of different runs differ
    // although the counter restarts at 0.
    idPrefix_ = (static_cast<std::uint64_t>(seed()) << 32) ^ seed();
  }
  // Takes no locks, so Run must have returned and joined its workers before this runs.
  ~Pool() {
    for (Shard& shard : shards_) {
      for (auto& [id, connection] : shard.connections) ::close(connection->fd);
    }
    ::close(epoll_);
  }

  // The pool's threads serve; the calling thread keeps the deadlines.
  void Run(int listenFd) {
    listenFd_ = listenFd;
    // One-shot, so a single worker at a time accepts; AcceptAll arms it again when it is finished.
    Watch(listenFd_, LISTEN_TAG, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_ADD);
    std::vector<std::thread> threads;
    // At least one worker even when the option is 0 or negative, or no request would ever be
    // served.
    for (int i = 0; i < std::max(1, options_.workers); ++i) threads.emplace_back([this] { Serve(); });
    // Only Sweep sets done_, on this same thread, once stopping and with no connection left; the
    // workers then leave their loops within one wait.
    while (!done_) {
      std::this_thread::sleep_for(SWEEP_INTERVAL);
      Sweep(Clock::now());
    }
    for (std::thread& thread : threads) thread.join();
  }

  // Sets a flag and touches no socket or lock. The next sweep removes the listener and closes
  // waiting connections, and answers from then on close theirs.
  void Stop() { stopping_ = true; }

 private:
  // A connection goes round Idle, Reading, Handling, Writing and back to Idle. The phase decides
  // which event Arm asks for and whether Sweep may close it.
  enum class Phase { Idle, Reading, Handling, Writing };

  // Whoever holds `mutex` owns the connection: the thread with its event, or the sweep.
  struct Connection {
    Connection(int fd, std::uint64_t id, std::string peer, std::string limitKey, const HttpLimits& limits)
        : fd(fd), id(id), peer(std::move(peer)), limitKey(std::move(limitKey)), reader(limits) {}
    std::mutex mutex;
    const int fd;
    const std::uint64_t id;
    const std::string peer;
    const std::string limitKey;  // empty: counted under no address (a trusted proxy)
    HttpRequestReader reader;
    std::string input;  // read, not yet taken by the reader (the next request's bytes)
    std::string output;
    std::size_t written = 0;
    Phase phase = Phase::Idle;
    Clock::time_point deadline;  // of the phase; none while handling
    Clock::time_point idleSince;
    bool closeAfterWrite = false;
    bool answeredOne = false;
    // A client told to come back later (429 with Retry-After) is read again only then, so
    // a flood costs one answer per connection and pause, not one per request it sends.
    std::optional<Clock::time_point> heldUntil;
    std::chrono::seconds holdAfterWrite{0};
    bool closed = false;
  };
  using Shared = std::shared_ptr<Connection>;

  void Watch(int fd, std::uint64_t tag, std::uint32_t events, int operation) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    ::epoll_ctl(epoll_, operation, fd, &event);
  }
  // The connection's next event, once: no two threads ever hold events of one connection.
  void Arm(Connection& connection) {
    // While an answer is unsent, input isn't watched: a client that doesn't read its answers can't
    // make the server take in more requests.
    const std::uint32_t events = connection.phase == Phase::Writing ? EPOLLOUT : EPOLLIN | EPOLLRDHUP;
    Watch(connection.fd, connection.id, events | EPOLLONESHOT, EPOLL_CTL_MOD);
  }

  void Serve() {
    while (!done_) {
      // One event at a time: a thread answering a request must not sit on others' events.
      epoll_event event{};
      if (::epoll_wait(epoll_, &event, 1, static_cast<int>(SWEEP_INTERVAL.count())) != 1) continue;
      if (event.data.u64 == LISTEN_TAG) {
        AcceptAll();
        continue;
      }
      const Shared connection = Find(event.data.u64);
      if (!connection) continue;
      const std::lock_guard owned(connection->mutex);
      if (connection->closed) continue;
      Ready(*connection, event.events);
      if (!connection->closed && !connection->heldUntil) Arm(*connection);
    }
  }

  // Every event looks its connection up: the map is split so threads seldom meet there.
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, Shared> connections;
  };
  // Ids count upward, so neighbours fall into different shards: with 64 shards, id 65 goes to
  // shard 1 and id 66 to shard 2.
  Shard& ShardOf(std::uint64_t id) { return shards_[id % shards_.size()]; }

  // Returns a shared reference, so the connection outlives its removal from the map while a worker
  // still uses it.
  Shared Find(std::uint64_t id) {
    Shard& shard = ShardOf(id);
    const std::lock_guard lock(shard.mutex);
    const auto found = shard.connections.find(id);
    return found == shard.connections.end() ? nullptr : found->second;
  }

  void AcceptAll() {
    const std::lock_guard accepting(acceptMutex_);
    if (listenFd_ < 0) return;
    for (;;) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        Admit(fd, AddressText(address));
        continue;
      }
      if (errno == EMFILE || errno == ENFILE) {
        // Out of descriptors: stop listening a moment instead of spinning on the backlog.
        acceptPausedUntil_ = (Clock::now() + ACCEPT_PAUSE).time_since_epoch().count();
        Log("out of file descriptors with " + std::to_string(server_.openConnections()) + " connections open");
        return;
      }
      if (listening_ == Listening::Open) Watch(listenFd_, LISTEN_TAG, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_MOD);
      return;
    }
  }

  void Admit(int fd, std::string peer) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string limitKey = options_.trustedProxies.Trusts(peer) ? std::string() : LimitKeyOf(peer);
    std::unique_lock lock(countsMutex_);
    const char* refusal = nullptr;
    if (!limitKey.empty()) {
      const auto fromPeer = perAddress_.find(limitKey);
      // An address's own longest idle connection makes room for its new one: whoever
      // holds connections open behind a shared address takes no more than their share.
      if (fromPeer != perAddress_.end() && fromPeer->second >= options_.maxConnectionsPerAddress &&
          !CloseLongestIdle(&limitKey)) {
        refusal = "too many connections from this address";
      }
    }
    if (refusal == nullptr && open_ >= options_.maxConnections && !CloseLongestIdle(nullptr)) {
      refusal = "the server has no room for another connection";
    }
    if (refusal != nullptr) {
      lock.unlock();
      SendAndClose(fd, 503, refusal);
      return;
    }
    if (!limitKey.empty()) ++perAddress_[limitKey];
    const std::uint64_t id = nextId_++;
    const auto connection =
        std::make_shared<Connection>(fd, id, std::move(peer), std::move(limitKey), options_.limits);
    connection->idleSince = Clock::now();
    connection->deadline = connection->idleSince + options_.idleTimeout;
    {
      Shard& shard = ShardOf(id);
      const std::lock_guard added(shard.mutex);
      shard.connections.emplace(id, connection);
    }
    server_.openConnections_.store(++open_, std::memory_order_relaxed);
    lock.unlock();
    Watch(fd, id, EPOLLIN | EPOLLRDHUP | EPOLLONESHOT, EPOLL_CTL_ADD);
  }

  // A connection that is turned away or given up is told why, if its socket takes the
  // few bytes at once.
  static void SendAndClose(int fd, int status, std::string_view reason) {
    const std::string text = Serialized({status, "application/json", {}, JsonMessage(reason)}, false);
    // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE, and MSG_DONTWAIT
    // keeps a full socket from holding up the thread.
    [[maybe_unused]] const auto sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
  }

  // With the counts' lock held: closes the connection idle the longest (of the address
  // `limitKey`, or of all when null), if one is.
  bool CloseLongestIdle(const std::string* limitKey) {
    Shared longest;
    for (Shard& shard : shards_) {
      const std::lock_guard lock(shard.mutex);
      for (auto& [id, connection] : shard.connections) {
        if (limitKey != nullptr && connection->limitKey != *limitKey) continue;
        const std::unique_lock owned(connection->mutex, std::try_to_lock);
        if (owned && connection->phase == Phase::Idle && (!longest || connection->idleSince < longest->idleSince)) {
          longest = connection;
        }
      }
    }
    if (!longest) return false;
    const std::unique_lock owned(longest->mutex, std::try_to_lock);
    if (!owned || longest->closed || longest->phase != Phase::Idle) return false;
    ::close(longest->fd);
    longest->closed = true;
    Forget(*longest);
    return true;
  }

  // With the counts' lock held.
  void Forget(const Connection& connection) {
    const auto peer = perAddress_.find(connection.limitKey);
    if (peer != perAddress_.end() && --peer->second == 0) perAddress_.erase(peer);
    Shard& shard = ShardOf(connection.id);
    const std::lock_guard lock(shard.mutex);
    shard.connections.erase(connection.id);
    server_.openConnections_.store(--open_, std::memory_order_relaxed);
  }

  // With the connection's lock held. `status`: tell the client why first (0: no word).
  void Close(Connection& connection, int status = 0, std::string_view reason = {}) {
    if (status != 0) {
      SendAndClose(connection.fd, status, reason);
    } else {
      ::close(connection.fd);
    }
    // Set before the counts' lock is awaited; callers further up test it before they touch the
    // connection again.
    connection.closed = true;
    const std::lock_guard lock(countsMutex_);
    Forget(connection);
  }

  void Ready(Connection& connection, std::uint32_t events) {
    if (connection.phase == Phase::Writing) {
      if ((events & (EPOLLHUP | EPOLLERR)) != 0) return Close(connection);
      if (Flush(connection)) Process(connection);
      return;
    }
    // A held connection's requests that came meanwhile, then what the socket has more,
    // answering each request as it is whole.
    Process(connection);
    if (connection.closed || connection.phase == Phase::Writing || connection.heldUntil) return;
    for (;;) {
      char buffer[READ_CHUNK];
      const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return Close(connection);
      connection.input.append(buffer, static_cast<std::size_t>(got));
      Process(connection);
      if (connection.closed || connection.phase == Phase::Writing || connection.heldUntil) return;
    }
  }

  // Feeds what was read to the reader and answers each request it completes.
  void Process(Connection& connection) {
    while (!connection.closed && !connection.input.empty() && !connection.heldUntil &&
           (connection.phase == Phase::Idle || connection.phase == Phase::Reading)) {
      HttpRequestReader& reader = connection.reader;
      const std::size_t used = reader.Feed(connection.input);
      connection.input.erase(0, used);
      if (connection.phase == Phase::Idle && reader.Started()) {
        connection.phase = Phase::Reading;
        connection.deadline = Clock::now() + options_.requestDeadline;
      }
      switch (reader.state()) {
        case HttpRequestReader::State::Refused:
          Answer(connection, {reader.refusalStatus(), "application/json", {}, JsonMessage(reader.refusalReason())},
                 false);
          return;
        case HttpRequestReader::State::Complete: {
          HttpRequest request = reader.Take();
          const std::optional<std::string> forwardedFor = ForwardedFor(request);
          request.peer = options_.trustedProxies.ClientOf(connection.peer, forwardedFor ? &*forwardedFor : nullptr);
          request.id = RequestId();
          connection.phase = Phase::Handling;
          HttpResponse response;
          try {
            response = server_.handler_(request);
          } catch (const std::exception& error) {
            Log("request " + request.id + " failed: " + error.what());
            response = {500, "application/json", {}, JsonMessage("the service could not answer this request")};
          }
          Answer(connection, response, request.keepAlive, request.method == "HEAD");
          break;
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
    // Two numbers of 16 hex digits each and the ending zero: prefix 1 and counter 10 give
    // 0000000000000001000000000000000a.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(idPrefix_),
                  static_cast<unsigned long long>(nextRequest_.fetch_add(1, std::memory_order_relaxed)));
    return text;
  }

  void Answer(Connection& connection, const HttpResponse& response, bool keepAlive, bool headOnly = false) {
    keepAlive = keepAlive && !stopping_;
    connection.output = Serialized(response, keepAlive, headOnly);
    connection.holdAfterWrite = response.status == 429 ? RetryAfter(response) : std::chrono::seconds(0);
    connection.written = 0;
    connection.closeAfterWrite = !keepAlive;
    connection.phase = Phase::Writing;
    connection.deadline = Clock::now() + options_.writeTimeout;
    Flush(connection);
  }

  // Writes what the socket takes; true when the connection is ready for its next request.
  bool Flush(Connection& connection) {
    while (connection.written < connection.output.size()) {
      const ssize_t sent = ::send(connection.fd, connection.output.data() + connection.written,
                                  connection.output.size() - connection.written, MSG_NOSIGNAL);
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // armed for EPOLLOUT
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
    connection.answeredOne = true;
    connection.phase = Phase::Idle;
    connection.idleSince = Clock::now();
    connection.deadline = connection.idleSince + options_.idleTimeout;
    if (connection.holdAfterWrite.count() > 0) {
      connection.heldUntil = connection.idleSince + connection.holdAfterWrite;
      connection.deadline += connection.holdAfterWrite;
      return false;
    }
    return true;
  }

  // Closes what is past its deadline and, once stopping, what waits for nothing; a
  // connection another thread holds is left to the next sweep.
  void Sweep(Clock::time_point now) {
    StopListeningWhenAsked();
    const auto paused = acceptPausedUntil_.load();
    if (paused != 0 && now.time_since_epoch().count() >= paused) {
      acceptPausedUntil_ = 0;
      const std::lock_guard accepting(acceptMutex_);
      if (listening_ == Listening::Open) Watch(listenFd_, LISTEN_TAG, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_MOD);
    }
    std::vector<Shared> all;
    all.reserve(server_.openConnections());
    for (Shard& shard : shards_) {
      const std::lock_guard lock(shard.mutex);
      for (const auto& [id, connection] : shard.connections) all.push_back(connection);
    }
    for (const Shared& connection : all) {
      const std::unique_lock owned(connection->mutex, std::try_to_lock);
      if (!owned || connection->closed || connection->phase == Phase::Handling) continue;
      if (connection->heldUntil && now >= *connection->heldUntil) {
        // Armed for writing too, which fires at once, so that requests it sent meanwhile
        // are answered.
        connection->heldUntil.reset();
        Watch(connection->fd, connection->id, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLONESHOT, EPOLL_CTL_MOD);
        continue;
      }
      if (connection->phase == Phase::Reading && now >= connection->deadline) {
        Close(*connection, 408, "the request did not arrive within " + std::to_string(options_.requestDeadline.count()) +
                                    " ms");
      } else if (now >= connection->deadline || (stopping_ && AwaitsNothing(*connection, now))) {
        Close(*connection);
      }
    }
    if (listening_ == Listening::Closed && server_.openConnections() == 0) done_ = true;
  }

  // While stopping, whether an idle connection can be closed: not while its next request
  // has arrived unread, nor soon after it was taken, with its first request on the way.
  // (A client whose kept-alive connection closes as it sends tries again on a new one.)
  static bool AwaitsNothing(const Connection& connection, Clock::time_point now) {
    if (connection.phase != Phase::Idle) return false;
    char byte = 0;
    if (::recv(connection.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0) return false;
    return connection.answeredOne || now - connection.idleSince >= FIRST_REQUEST_GRACE;
  }

  // The sweeps after a stop: the first turns new connections away, the next (a sweep
  // later, when every handshake under way has completed) takes all the system completed
  // and closes the socket.
  void StopListeningWhenAsked() {
    if (!stopping_ || listening_ == Listening::Closed) return;
    const std::lock_guard accepting(acceptMutex_);
    if (listening_ == Listening::Open) {
      RefuseNewConnections(listenFd_);
      listening_ = Listening::Emptying;
      return;
    }
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listenFd_, nullptr);
    for (;;) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0 && errno == EINTR) continue;
      if (fd < 0) break;
      Admit(fd, AddressText(address));
    }
    ::close(listenFd_);
    server_.listenFd_ = listenFd_ = -1;
    listening_ = Listening::Closed;
  }

  void Log(const std::string& line) const {
    if (options_.log) options_.log(line);
  }

  HttpServer& server_;
  const HttpServerOptions& options_;
  int epoll_ = -1;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> done_{false};
  enum class Listening { Open, Emptying, Closed };
  std::mutex acceptMutex_;  // held while the listening socket is used; taken before the counts'
  Listening listening_ = Listening::Open;
  // In ticks of the steady clock; 0 means not paused.
  std::atomic<Clock::rep> acceptPausedUntil_{0};
  std::uint64_t idPrefix_ = 0;
  std::atomic<std::uint64_t> nextRequest_{0};
  std::array<Shard, 64> shards_;
  std::mutex countsMutex_;  // taken before a shard's
  // This, open_ and perAddress_ are guarded by countsMutex_.
  std::uint64_t nextId_ = FIRST_CONNECTION_ID;
  std::size_t open_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
};

// The pool is built while this object is still under construction, so its constructor may only
// bind references and read what is declared before pool_.
HttpServer::HttpServer(HttpServerOptions options, Handler handler)
    : options_(std::move(options)), handler_(std::move(handler)), pool_(std::make_unique<Pool>(*this)) {}

HttpServer::~HttpServer() {
  // Connections and the epoll set go before the listening socket that is registered there. Run
  // must have returned by now.
  pool_.reset();
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool HttpServer::Bind(std::string& error) {
  const std::string where = HostPortText(options_.host, options_.port);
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

void HttpServer::Run() { pool_->Run(listenFd_); }

void HttpServer::Stop() { pool_->Stop(); }

}  // namespace tolvar
