// A writer killed with SIGKILL at random moments: settings writes, profile saves and record
// submissions through the embedded backend. The child tells the parent on a pipe about each
// write that returned; after the kill every one of them must be found, and every file must
// open cleanly. TOLVAR_CRASH_ROUNDS runs more rounds, TOLVAR_CRASH_SEED repeats a run.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "platform/file_settings_store.h"
#include "platform/temporary_folder.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "records/stages.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

const Caller kDevice{"device-crash"};
constexpr const char* kUid = "u-crash";
constexpr int kStepsPerRound = 30000;  // values of round r lie in [r * kStepsPerRound, (r + 1) * ...)

enum class Kind : std::int32_t { Setting, Profile, Record };
struct Ack {
  Kind kind;
  std::int32_t value;  // the counter, the coins, or the record's sequence number
};

BackendConfig Config() {
  BackendConfig config;
  config.now = [] { return std::int64_t{1'700'000'000}; };
  return config;
}

std::string Board(int value) { return BoardName(1 + value % STAGE_COUNT); }
// Whole seconds under the backend's limit, better with every submission to the same board.
float Score(int value) { return static_cast<float>(999'999 - value / 100); }

std::string ProfileItem(int coins) {
  Entity::Info info;
  info.uid = kUid;
  info.ctg = std::string(PROFILE_CTG);
  info.nick = "Player";
  info.coin = coins;
  info.life = 5;
  info.pgs = 2 + coins % (STAGE_COUNT - 1);  // three grades need two stages cleared at least
  info.grd = "0,1,3";
  return ToJson(info);
}

// The child: writes until it is killed, reporting every write that returned.
[[noreturn]] void Write(const fs::path& folder, int round, int pipe) {
  auto ack = [&](Kind kind, int value) {
    const Ack a{kind, value};
    if (::write(pipe, &a, sizeof a) != sizeof a) ::_exit(3);
  };
  try {
    FileSettingsStore settings(folder, [](const std::string&) { ::_exit(4); });
    SqliteStore store(folder / "tolvar.db");
    NoSignIn verifier;
    Backend backend(store, store, verifier, Config());
    if (!backend.Invoke(kDevice, FUNCTION_USER, Func::GetUserRequest(kUid, "").payload).ok()) ::_exit(5);
    for (int step = 0; step < kStepsPerRound; ++step) {
      const int value = round * kStepsPerRound + step;
      switch (step % 3) {
        case 0:
          settings.SetInt("counter", value);
          settings.SetString("note", "written at " + std::to_string(value));
          ack(Kind::Setting, value);
          break;
        case 1:
          if (!backend.PutItem(kDevice, ProfileItem(value)).ok()) ::_exit(6);
          ack(Kind::Profile, value);
          break;
        default: {
          const auto request = Func::GetScoreToCache_Record(kUid, Board(value), "Player", Func::ScoreText(Score(value)));
          if (!backend.Invoke(kDevice, request.functionName, request.payload).ok()) ::_exit(7);
          ack(Kind::Record, value);
        }
      }
    }
  } catch (...) {
    ::_exit(8);
  }
  ::_exit(0);
}

struct Acknowledged {
  std::optional<int> setting, profile;
  std::map<std::string, int> records;  // board: the latest (best) sequence number
  int count = 0;
  void Add(const Ack& a) {
    ++count;
    if (a.kind == Kind::Setting) setting = a.value;
    if (a.kind == Kind::Profile) profile = a.value;
    if (a.kind == Kind::Record) records[Board(a.value)] = a.value;
  }
};

void Drain(int pipe, Acknowledged& acks, int timeoutMs) {
  pollfd p{pipe, POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return;
    Ack a;
    const ssize_t n = ::read(pipe, &a, sizeof a);
    if (n <= 0) return;  // the child is gone and the pipe is empty
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof a));
    acks.Add(a);
  }
}

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

TEST(CrashSafety, EveryAcknowledgedWriteSurvivesAKill) {
  const int rounds = EnvInt("TOLVAR_CRASH_ROUNDS", 40);
  const unsigned seed = static_cast<unsigned>(EnvInt("TOLVAR_CRASH_SEED", static_cast<int>(std::random_device{}())));
  SCOPED_TRACE("TOLVAR_CRASH_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const TemporaryFolder scratch("tolvar-crash");
  const fs::path& folder = scratch.path();

  Acknowledged all;  // what any round acknowledged: only ever better afterwards
  int totalAcks = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      Write(folder, round, fds[1]);
    }
    ::close(fds[1]);
    Acknowledged acks;
    // Early kills land in the opening of the files, late ones in the middle of the stream.
    Drain(fds[0], acks, std::uniform_int_distribution<int>(0, 120)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, code " << WEXITSTATUS(status);
    Drain(fds[0], acks, 1000);  // what it reported before it died
    ::close(fds[0]);
    totalAcks += acks.count;
    if (acks.setting) all.setting = acks.setting;
    if (acks.profile) all.profile = acks.profile;
    for (auto& [board, value] : acks.records) all.records[board] = value;

    std::vector<std::string> reports;
    FileSettingsStore settings(folder, [&](const std::string& line) { reports.push_back(line); });
    ASSERT_TRUE(reports.empty()) << reports.front();
    SqliteStore store(folder / "tolvar.db");
    NoSignIn verifier;
    Backend backend(store, store, verifier, Config());
    if (all.setting) {
      const int counter = settings.GetInt("counter", -1);
      EXPECT_GE(counter, *all.setting);
      const std::string note = settings.GetString("note");
      ASSERT_EQ(note.rfind("written at ", 0), 0u) << note;
      EXPECT_GE(std::stoi(note.substr(11)), *all.setting);
    }
    if (all.profile) {
      const Answer item = backend.GetItem(kDevice, kUid, PROFILE_CTG);
      ASSERT_TRUE(item.ok()) << item.errorMessage;
      const auto profile = FromJson<Entity::Info>(item.body);
      ASSERT_TRUE(profile) << profile.error;
      EXPECT_GE(profile.value->coin, *all.profile) << "a saved profile went back";
    }
    // The times carry no weight (no play proves them): the player's own view of each board shows them.
    // (A kill before the first record may come before the device holds the account at all.)
    if (!all.records.empty()) {
      const InvokeRequest boards = Func::GetLeaderBoardRequest(kUid, "Player");
      const Answer shown = backend.Invoke(kDevice, boards.functionName, boards.payload);
      ASSERT_TRUE(shown.ok()) << shown.errorMessage;
      const auto leaderBoard = FromJson<Entity::LeaderBoard>(shown.body);
      for (auto& [board, value] : all.records) {
        const Entity::My& own = leaderBoard.value->stageList[static_cast<std::size_t>(*LevelNumOfBoard(board) - 1)].my;
        ASSERT_NE(own.rank, "") << board << ": an acknowledged record is gone";
        EXPECT_LE(own.score, Score(value)) << board << ": an acknowledged best time went back";
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("crash safety: %d rounds, %d acknowledged writes, none lost\n", rounds, totalAcks);
}

}  // namespace
}  // namespace tolvar
