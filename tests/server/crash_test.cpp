// tolvar-server as a process: killed outright in the middle of a load run it keeps every
// write it acknowledged; asked to stop, it stops cleanly.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "server/http_cloud_client.h"
#include "server/load_run.h"
#include "server_harness.h"

namespace tolvar {
namespace {

std::filesystem::path ServerProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "app" / "tolvar-server";
}

int FreeLoopbackPort() {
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

class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& folder, int port) : url_("http://127.0.0.1:" + std::to_string(port)) {
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::string store = "sqlite:" + (folder / "tolvar.db").string();
    const std::string secret = (folder / "secret").string();
    const std::string log = (folder / "server.log").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(out, 2);
      ::execl(ServerProgram().c_str(), "tolvar-server", "--listen", listen.c_str(), "--store", store.c_str(),
              "--secret-file", secret.c_str(), "--threads", "64", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) Signal(SIGKILL);
  }

  // True once the server answers, within five seconds.
  bool Ready() const {
    HttpConnection connection(std::chrono::milliseconds(500));
    const auto endpoint = Endpoint::Parse(url_);
    for (int attempt = 0; attempt < 50; ++attempt) {
      const HttpReply reply = connection.Post(url_ + "/",
                                              {{"Host", endpoint->host}, {"X-Amz-Target", "AWSCognitoIdentityService.GetId"}},
                                              R"({"IdentityPoolId":")" + std::string(LOCAL_POOL_ID) + R"("})");
      if (reply.status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The exit status, waiting at most five seconds; -1 when it did not end.
  int Signal(int signal) {
    ::kill(pid_, signal);
    for (int wait = 0; wait < 100; ++wait) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  const std::string& url() const { return url_; }

 private:
  std::string url_;
  pid_t pid_ = -1;
};

class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(ServerProgram())) GTEST_SKIP() << ServerProgram() << " is not built";
  }
  TestFolder folder_;
  int port_ = FreeLoopbackPort();
};

TEST_F(ServerProcessTest, KilledDuringALoadRunItLosesNoAcknowledgedWrite) {
  auto server = std::make_unique<ServerProcess>(folder_.path(), port_);
  ASSERT_TRUE(server->Ready());
  LoadOptions options;
  options.url = server->url();
  options.poolId = std::string(LOCAL_POOL_ID);
  options.players = 16;
  options.seconds = 2.5;
  options.folder = folder_.path() / "players";
  options.runName = "crash";
  LoadReport report;
  std::thread load([&] { report = RunLoad(options); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const int status = server->Signal(SIGKILL);
  load.join();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_GT(report.errors, 0);  // the calls in flight and after the kill failed

  server = std::make_unique<ServerProcess>(folder_.path(), port_);
  ASSERT_TRUE(server->Ready());
  const LossReport loss = CheckAcknowledged(server->url(), options.poolId, report.acknowledged);
  EXPECT_GT(loss.recordsChecked, 50);
  EXPECT_GT(loss.savesChecked, 8);
  EXPECT_EQ(loss.recordsLost, 0) << (loss.details.empty() ? "" : loss.details.front());
  EXPECT_EQ(loss.savesLost, 0) << (loss.details.empty() ? "" : loss.details.front());
  EXPECT_EQ(server->Signal(SIGTERM), 0);  // a clean stop: exit code 0
}

TEST_F(ServerProcessTest, RefusesABadFlagAndAForeignReadableSecret) {
  const std::filesystem::path secret = folder_.path() / "secret";
  {
    std::ofstream(secret) << std::string(64, 'a') << "\n";
  }
  std::filesystem::permissions(secret, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  const std::string command = ServerProgram().string() + " --listen 127.0.0.1:" + std::to_string(port_) +
                              " --store sqlite:" + (folder_.path() / "db").string() + " --secret-file " +
                              secret.string() + " 2>" + (folder_.path() / "err").string();
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
  std::ifstream err(folder_.path() / "err");
  std::string line;
  std::getline(err, line);
  EXPECT_EQ(line, "tolvar-server: " + secret.string() + ": readable by others; make it private (chmod 600)");
  EXPECT_EQ(WEXITSTATUS(std::system((ServerProgram().string() + " --listen nowhere 2>/dev/null").c_str())), 2);
}

}  // namespace
}  // namespace tolvar
