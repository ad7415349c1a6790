// tolvar-server as a process: killed outright in the middle of a load run it keeps every
// write it acknowledged; asked to stop, it stops cleanly.
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "records/entity_json.h"
#include "records/func.h"
#include "load/load_run.h"
#include "server_process.h"

namespace tolvar {
namespace {

TEST_F(ServerProcessTest, KilledDuringALoadRunItLosesNoAcknowledgedWrite) {
  ASSERT_TRUE(Start(UnthrottledPlayers()));
  const LoadOptions options = Load("crash", 16, 2.5);
  LoadReport report;
  std::thread load([&] { report = RunLoad(options); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const int status = server_->Signal(SIGKILL);
  load.join();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_GT(report.errors, 0);  // the calls in flight and after the kill failed

  ASSERT_TRUE(Start());
  const LossReport loss = CheckAcknowledged(options.urls, options.poolId, report.acknowledged);
  EXPECT_GT(loss.recordsChecked, 50);
  EXPECT_GT(loss.savesChecked, 8);
  EXPECT_EQ(loss.recordsLost, 0) << (loss.details.empty() ? "" : loss.details.front());
  EXPECT_EQ(loss.savesLost, 0) << (loss.details.empty() ? "" : loss.details.front());
  EXPECT_EQ(server_->Signal(SIGTERM), 0);  // a clean stop: exit code 0
}

// The operator's backup runs beside the serving server; its restore brings back all that
// was acknowledged before it, and is refused while a server has the store.
TEST_F(ServerProcessTest, ABackupTakenWhileServingRestoresWhatItHeld) {
  ASSERT_TRUE(Start(UnthrottledPlayers()));
  auto player = Player("keeper");
  auto user = FromJson<Entity::User>(player->Invoke("tolvar-user", Func::GetUserRequest("K1", "").payload).body);
  ASSERT_TRUE(user);
  Entity::Info info = Entity::UserToInfo(*user.value);
  info.coin = 321;
  ASSERT_TRUE(player->PutItem(ToJson(info)).ok);

  const LoadOptions options = Load("backup", 8, 1.5);
  LoadReport report;
  std::thread load([&] { report = RunLoad(options); });
  const std::string db = "sqlite:" + (folder_.path() / "tolvar.db").string();
  const std::string copy = (folder_.path() / "copy.db").string();
  const auto tool = [&](const std::vector<std::string>& args) {
    ChildProcess run(BuiltProgram("tolvar-server").string(), args, folder_.path() / "tool.log");
    const int status = run.Wait(std::chrono::seconds(30));
    return status == -1 ? -1 : WEXITSTATUS(status);
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tool({"--store", db, "--backup-to", copy}), 0);
  EXPECT_EQ(tool({"--store", db, "--restore-from", copy}), 2);  // the server has it open
  load.join();
  EXPECT_EQ(report.errors, 0) << (report.sampleErrors.empty() ? "" : report.sampleErrors.front());
  ASSERT_EQ(server_->Signal(SIGTERM), 0);

  { std::ofstream(folder_.path() / "garbage.db") << "not a database"; }
  EXPECT_EQ(tool({"--store", db, "--restore-from", (folder_.path() / "garbage.db").string()}), 2);
  EXPECT_EQ(tool({"--store", db, "--restore-from", copy}), 0);
  ASSERT_TRUE(Start());
  const CloudAnswer kept = player->GetItem("K1", "info");
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_EQ(FromJson<Entity::Info>(kept.body).value->coin, 321);
}

TEST_F(ServerProcessTest, RefusesABadFlagAndAForeignReadableSecret) {
  const std::filesystem::path secret = folder_.path() / "secret";
  {
    std::ofstream(secret) << std::string(64, 'a') << "\n";
  }
  // perm_options::add keeps the existing bits and adds only read access for others.
  std::filesystem::permissions(secret, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  const std::string command = BuiltProgram("tolvar-server").string() + " --listen 127.0.0.1:" + std::to_string(port_) +
                              " --store sqlite:" + (folder_.path() / "db").string() + " --secret-file " +
                              secret.string() + " 2>" + (folder_.path() / "err").string();
  // std::system returns a wait status, so the program's exit code has to be extracted; the shell
  // passes on the code of the command it ran.
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
  std::ifstream err(folder_.path() / "err");
  std::string line;
  std::getline(err, line);
  EXPECT_EQ(line, "tolvar-server: " + secret.string() + ": readable by others; make it private (chmod 600)");
  // Only the exit code matters here, so the error text is thrown away.
  EXPECT_EQ(WEXITSTATUS(std::system((BuiltProgram("tolvar-server").string() + " --listen nowhere 2>/dev/null").c_str())), 2);
}

}  // namespace
}  // namespace tolvar
