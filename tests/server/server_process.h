#pragma once
// tolvar-server and redis-server as processes of their own, for the tests that probe them
// as an operator or an attacker would: on free loopback ports, each one's standard error
// kept in the test's folder, and killed when the test ends, whatever happened.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "raw_http.h"
#include "wire/blocking_cloud.h"
#include "load/load_run.h"
#include "server_harness.h"
#include "wire/http_cloud_client.h"

namespace tolvar {

// A program of this build (src/programs), found beside the test program's folder.
inline std::filesystem::path BuiltProgram(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "programs" / name;
}

inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A child process whose standard error goes to `logFile`.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& logFile)
      : logFile_(logFile) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(out, 2);
      const int nothing = ::open("/dev/null", O_RDWR);
      ::dup2(nothing, 0);
      ::dup2(nothing, 1);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execvp(program.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~ChildProcess() {
    if (pid_ > 0) Signal(SIGKILL);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Sends `signal` and returns the wait status, waiting at most `patience`; -1 when it
  // did not end (it is killed then).
  int Signal(int signal, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    return Wait(patience);
  }
  // The wait status once it ends by itself within `patience`; -1 when it runs on.
  int Wait(std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (std::chrono::steady_clock::now() >= until) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool Running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
  std::string Log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path logFile_;
  pid_t pid_ = -1;
};

// tolvar-server on `port` over a SQLite file in `folder` (unless `flags` name a store).
class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& folder, int port, std::vector<std::string> flags = {})
      : port_(port), url_("http://127.0.0.1:" + std::to_string(port)) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:" + std::to_string(port), "--secret-file",
                                     (folder / "secret").string()};
    if (std::find(flags.begin(), flags.end(), "--store") == flags.end()) {
      args.insert(args.end(), {"--store", "sqlite:" + (folder / "tolvar.db").string()});
    }
    args.insert(args.end(), flags.begin(), flags.end());
    process_ = std::make_unique<ChildProcess>(BuiltProgram("tolvar-server").string(), args, folder / "server.log");
  }

    int Signal(int signal) { return process_->Signal(signal); }
  int Wait(std::chrono::milliseconds patience) { return process_->Wait(patience); }
  std::string Log() const { return process_->Log(); }
  int port() const { return port_; }
  const std::string& url() const { return url_; }

 private:
  int port_;
  std::string url_;
  std::unique_ptr<ChildProcess> process_;
};

// A redis-server of the test's own on `port`, which the test may kill and start again.
class RedisProcess {
 public:
  RedisProcess(std::filesystem::path folder, int port) : folder_(std::move(folder)), port_(port) { Start(); }

  void Start() {
    process_ = std::make_unique<ChildProcess>(
        "redis-server",
        std::vector<std::string>{"--bind", "127.0.0.1", "--port", std::to_string(port_), "--save", "",
                                 "--appendonly", "no", "--dir", folder_.string()},
        folder_ / "redis.log");
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (RawHttp::Connects(port_)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void Kill() { process_->Signal(SIGKILL); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path folder_;
  int port_;
  std::unique_ptr<ChildProcess> process_;
};

inline const std::string GET_ID_BODY = R"({"IdentityPoolId":")" + std::string(LOCAL_POOL_ID) + R"("})";

// One GetId on a fresh connection from `from` (with more header lines `headers`); the
// status, or 0 without an answer in time.
inline int GetIdStatus(int port, const std::string& from = "127.0.0.1",
                std::chrono::milliseconds patience = std::chrono::seconds(5), const std::string& headers = "") {
  RawConnection connection(port, from);
  connection.Send("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                  "X-Amz-Target: AWSCognitoIdentityService.GetId\r\nContent-Length: " +
                  std::to_string(GET_ID_BODY.size()) + "\r\n\r\n" + GET_ID_BODY);
  connection.Receive(patience);
  return connection.status();
}

// A Redis Cluster of the test's own (scripts/test-services cluster), for tests that break
// it: three primaries, each with a replica that takes over a second after it stops.
class PrivateCluster {
 public:
  explicit PrivateCluster(const std::filesystem::path& folder) : file_(folder / "cluster.env") {
    const auto scripts = std::filesystem::path(TOLVAR_TEST_FIXTURES).parent_path().parent_path() / "scripts";
    script_ = (scripts / "test-services").string();
    if (std::system(("bash " + script_ + " cluster " + file_.string() + " >/dev/null 2>&1").c_str()) != 0) return;
    std::ifstream env(file_);
    for (std::string line; std::getline(env, line);) {
      const std::string key = "export TOLVAR_TEST_REDIS_CLUSTER=";
      if (line.starts_with(key)) seed_ = line.substr(key.size());
    }
  }
  ~PrivateCluster() { std::system(("bash " + script_ + " stop " + file_.string() + " >/dev/null 2>&1").c_str()); }
  PrivateCluster(const PrivateCluster&) = delete;
  PrivateCluster& operator=(const PrivateCluster&) = delete;

  // One node's HOST:PORT; empty when the cluster did not start.
  const std::string& seed() const { return seed_; }

 private:
  std::filesystem::path file_;
  std::string script_;
  std::string seed_;
};

// The flags for a server that load runs play against: their players call as fast as
// they are answered, far past any person's pace.
inline std::vector<std::string> UnthrottledPlayers(std::vector<std::string> flags = {}) {
  flags.insert(flags.end(), {"--calls-per-player-rate", "0"});
  return flags;
}

// A test with a server process of its own, started on demand.
class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(BuiltProgram("tolvar-server"))) GTEST_SKIP() << "tolvar-server is not built";
    // Hundreds of sockets on each side of some probes.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  // Starts the server with `flags`; false when it does not answer.
  bool Start(std::vector<std::string> flags = {}) {
    server_ = std::make_unique<ServerProcess>(folder_.path(), port_, std::move(flags));
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (GetIdStatus(port_, "127.0.0.1", std::chrono::milliseconds(500)) == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // A load run of `players` for `seconds` against the server, named `run`.
  LoadOptions Load(const std::string& run, int players, double seconds, LoadMix mix = LoadMix::Full) const {
    LoadOptions options;
    options.urls = {server_->url()};
    options.poolId = std::string(LOCAL_POOL_ID);
    options.players = players;
    options.seconds = seconds;
    options.mix = mix;
    options.folder = folder_.path() / ("players-" + run);
    options.runName = run;
    return options;
  }
  std::unique_ptr<BlockingCloud> Player(const std::string& name) {
    return std::make_unique<BlockingCloud>(*CloudEndpoints::ForServer(server_->url(), LOCAL_POOL_ID),
                                           folder_.path() / (name + ".identity"), std::chrono::seconds(5));
  }

  TestFolder folder_;
  int port_ = FreeLoopbackPort();
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace tolvar
