#include "load/load_run.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "records/entity_json.h"
#include "records/func.h"
#include "records/play_proof.h"
#include "records/stages.h"
#include "wire/blocking_cloud.h"
#include "load/stalling_connections.h"

namespace tolvar {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t SAMPLE_ERRORS = 5;
constexpr auto CALL_TIMEOUT = std::chrono::seconds(5);
constexpr auto FIRST_BACK_OFF = std::chrono::milliseconds(50);
constexpr auto LONGEST_BACK_OFF = std::chrono::milliseconds(1000);
constexpr auto STALLING_SETTLE = std::chrono::seconds(1);

bool IsLoopback(const std::string& url) {
  const auto endpoint = Endpoint::Parse(url);
  if (!endpoint) return false;
  std::string host = endpoint->host;
  if (host.rfind("[::1]", 0) == 0) return true;
  host = host.substr(0, host.find(':'));
  return host == "localhost" || host.rfind("127.", 0) == 0;
}

double Percentile(std::vector<double>& samples, double share) {
  if (samples.empty()) return 0;
  const auto at = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

std::string PlayerAddress(int index) { return "127.0.1." + std::to_string(1 + index / LOAD_PLAYERS_PER_ADDRESS); }

// The endpoints at each server; std::invalid_argument for one that is not on loopback.
std::vector<CloudEndpoints> EndpointsOf(const std::vector<std::string>& urls, const std::string& poolId) {
  if (urls.empty()) throw std::invalid_argument("server: none given");
  std::vector<CloudEndpoints> all;
  for (const std::string& url : urls) {
    if (!IsLoopback(url)) throw std::invalid_argument("server: " + url + " is not a loopback address");
    const auto endpoints = CloudEndpoints::ForServer(url, poolId);
    if (!endpoints) throw std::invalid_argument("pool: expected REGION:GUID, got " + poolId);
    all.push_back(*endpoints);
  }
  return all;
}

// What all players share while they run.
struct Shared {
  Shared(const LoadOptions& options, std::vector<CloudEndpoints> endpoints)
      : options(options),
        endpoints(std::move(endpoints)),
        answered(static_cast<std::size_t>(options.seconds) + 2),
        failed(answered.size()) {}
  const LoadOptions& options;
  std::vector<CloudEndpoints> endpoints;
  const std::vector<StageProof>& proofs = options.proofs;
  Clock::time_point start;
  Clock::time_point deadline;
  std::atomic<std::int64_t> calls{0};
  std::atomic<std::int64_t> errors{0};
  std::atomic<std::int64_t> recordsAcknowledged{0}, recordsBelieved{0};
  std::vector<std::atomic<std::int64_t>> answered;  // by second of the run
  std::vector<std::atomic<std::int64_t>> failed;
  std::mutex mutex;
  std::map<std::string, std::vector<double>> latencies;
  std::map<std::string, std::int64_t> failures;
  std::vector<std::string> sampleErrors;

  void CountBySecond(Clock::time_point end, bool ok) {
    const auto second = static_cast<std::size_t>(std::chrono::duration<double>(end - start).count());
    if (second < answered.size()) (ok ? answered : failed)[second].fetch_add(1, std::memory_order_relaxed);
  }
};

class Player {
 public:
  Player(Shared& shared, int index)
      : shared_(shared),
        index_(index),
        random_(static_cast<std::uint32_t>(index) * 7919u + 17u),
        cloud_(shared.endpoints[static_cast<std::size_t>(index) % shared.endpoints.size()],
               shared.options.folder / ("player-" + std::to_string(index) + ".identity"), CALL_TIMEOUT, nullptr,
               PlayerAddress(index)) {
    acknowledged_.uid = "load-" + shared.options.runName + "-" + std::to_string(index);
    acknowledged_.identityFile = shared.options.folder / ("player-" + std::to_string(index) + ".identity");
  }

  void Play() {
    if (!StartUp()) return;
    while (Clock::now() < shared_.deadline) {
      switch (shared_.options.mix) {
        case LoadMix::Records: PlayStep(false); break;
        case LoadMix::Leaderboard: LeaderBoard(); break;
        case LoadMix::Full: {
          const int roll = Roll(100);
          if (roll < 75) {
            PlayStep(true);
          } else if (roll < 77 && !renamed_) {
            Rename();
          } else {
            LeaderBoard();
          }
        }
      }
    }
    std::lock_guard lock(shared_.mutex);
    for (auto& [name, samples] : latencies_) {
      auto& all = shared_.latencies[name];
      all.insert(all.end(), samples.begin(), samples.end());
    }
    for (const auto& [name, count] : failures_) shared_.failures[name] += count;
  }

  PlayerAcknowledged acknowledged_;

 private:
  std::chrono::duration<double> Interval() const {
    return std::chrono::duration<double>(shared_.options.players / shared_.options.rate);
  }
  int Roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  float RandomTime() { return static_cast<float>(Roll(12000) + 300) / 100.0f; }
  const StageProof& ProofOf(const std::string& board) const {
    return shared_.proofs[static_cast<std::size_t>(LevelNumOfBoard(board).value() - 1)];
  }
  // The board of the next play: the player's own, or any stage's (the first free one from
  // a random stage on), but none already under way.
  std::optional<std::string> FreeBoard() {
    if (shared_.options.ownBoard) {
      const int stage = index_ % STAGE_COUNT + 1;
      return underWay_[static_cast<std::size_t>(stage)] ? std::nullopt : std::optional(BoardName(stage));
    }
    const int from = Roll(STAGE_COUNT);
    for (int step = 0; step < STAGE_COUNT; ++step) {
      const int stage = (from + step) % STAGE_COUNT + 1;
      if (!underWay_[static_cast<std::size_t>(stage)]) return BoardName(stage);
    }
    return std::nullopt;
  }

  CloudAnswer Timed(const std::string& name, const std::function<CloudAnswer()>& call) {
    auto start = Clock::now();
    if (nextCall_) {
      // Timed from when the call was due, so a server that falls behind cannot hide it.
      std::this_thread::sleep_until(*nextCall_);
      start = *nextCall_;
    }
    CloudAnswer answer = call();
    const auto end = Clock::now();
    latencies_[name].push_back(std::chrono::duration<double, std::milli>(end - start).count());
    if (shared_.options.rate > 0) {
      // The schedule begins when the first call, which also fetched the player's identity,
      // returned; players spread over one interval, so the rate is steady, not in bursts.
      const auto interval = std::chrono::duration_cast<Clock::duration>(Interval());
      nextCall_ = nextCall_ ? *nextCall_ + interval : end + interval * index_ / shared_.options.players;
    }
    shared_.calls.fetch_add(1, std::memory_order_relaxed);
    shared_.CountBySecond(end, answer.ok);
    if (answer.ok) {
      backOff_ = Clock::duration::zero();
      return answer;
    }
    ++failures_[name];
    shared_.errors.fetch_add(1, std::memory_order_relaxed);
    {
      std::lock_guard lock(shared_.mutex);
      if (shared_.sampleErrors.size() < SAMPLE_ERRORS) shared_.sampleErrors.push_back(name + ": " + answer.error);
    }
    // A failing server is given room: each failure in a row doubles the pause, to a second.
    backOff_ = backOff_ == Clock::duration::zero() ? Clock::duration(FIRST_BACK_OFF)
                                                   : std::min<Clock::duration>(backOff_ * 2, LONGEST_BACK_OFF);
    std::this_thread::sleep_until(std::min(Clock::now() + backOff_, shared_.deadline));
    return answer;
  }
  CloudAnswer Call(const InvokeRequest& request) {
    return Timed(request.functionName, [&] { return cloud_.Invoke(request.functionName, request.payload); });
  }

  bool StartUp() {
    Timed("GetItem", [&] { return cloud_.GetItem("admin", "serviceInfo"); });
    const CloudAnswer user = Call(Func::GetUserRequest(acknowledged_.uid, ""));
    const auto parsed = user.ok ? FromJson<Entity::User>(user.body) : decltype(FromJson<Entity::User>(""))();
    if (!parsed) return false;
    info_ = Entity::UserToInfo(*parsed.value);
    if (!shared_.proofs.empty()) {
      // One who has cleared every stage, as its saved progress says: any board is within its reach.
      info_.pgs = STAGE_COUNT;
      Save();
    }
    LeaderBoard();
    return true;
  }

  void LeaderBoard() { Call(Func::GetLeaderBoardRequest(acknowledged_.uid, info_.nick)); }

  // One step of clearing stages (with saves: the record item before the report and the
  // profile after it; without: the report alone). A proven player reports a play's start and
  // its clear once the play has lasted its time; it keeps plays under way on several boards,
  // starting one more while none has lasted long enough, so that waiting holds up no call.
  void PlayStep(bool withSaves) {
    if (shared_.proofs.empty()) return Clear(FreeBoard().value(), RandomTime(), withSaves);
    const std::optional<std::string> free = FreeBoard();
    if (free && (plays_.empty() || plays_.front().due > Clock::now())) {
      if (Call(PlayStartRequest(acknowledged_.uid, *free)).ok) {
        const std::chrono::duration<double> lasts(ProofOf(*free).seconds);
        plays_.push_back({*free, Clock::now() + std::chrono::duration_cast<Clock::duration>(lasts)});
        underWay_[static_cast<std::size_t>(LevelNumOfBoard(*free).value())] = true;
      }
      return;
    }
    const PlayUnderWay play = plays_.front();
    plays_.pop_front();
    underWay_[static_cast<std::size_t>(LevelNumOfBoard(play.board).value())] = false;
    if (play.due > Clock::now()) {
      std::this_thread::sleep_until(std::min(play.due, shared_.deadline));
      // The wait was the player's own: a paced schedule goes on from here.
      if (nextCall_) nextCall_ = std::max(*nextCall_, Clock::now());
    }
    if (Clock::now() < shared_.deadline) Clear(play.board, ProofOf(play.board).seconds, withSaves);
  }

  void Clear(const std::string& board, float seconds, bool withSaves) {
    if (withSaves) {
      Timed("PutItem", [&] { return cloud_.PutItem(ToJson(Entity::Record{acknowledged_.uid, board, info_.nick, seconds})); });
    }
    Report(board, seconds);
    if (!withSaves) return;
    info_.coin += 1;
    info_.pgs = std::max(info_.pgs, LevelNumOfBoard(board).value());
    Save();
  }

  void Report(const std::string& board, float seconds) {
    InvokeRequest request = Func::GetScoreToCache_Record(acknowledged_.uid, board, info_.nick, Func::ScoreText(seconds));
    if (!shared_.proofs.empty()) AddDrags(request, ProofOf(board).drags);
    const CloudAnswer answer = Call(request);
    if (!answer.ok) return;
    auto [best, added] = acknowledged_.bestRecord.try_emplace(board, seconds);
    if (!added) best->second = std::min(best->second, seconds);
    shared_.recordsAcknowledged.fetch_add(1, std::memory_order_relaxed);
    const json result = json::parse(answer.body, nullptr, false);
    if (result.is_object() && result.value("believed", false)) shared_.recordsBelieved.fetch_add(1, std::memory_order_relaxed);
  }

  void Save() {
    if (Timed("PutItem", [&] { return cloud_.PutItem(ToJson(info_)); }).ok) acknowledged_.savedCoin = info_.coin;
  }

  void Rename() {
    renamed_ = true;
    std::string nick = shared_.options.runName.substr(0, 6);
    nick.insert(0, 1, 'L');
    nick += std::to_string(index_);
    const CloudAnswer answer = Call(Func::GetUserNameChangeRequest(acknowledged_.uid, nick));
    const auto result = answer.ok ? FromJson<Entity::Result>(answer.body) : decltype(FromJson<Entity::Result>(""))();
    if (!result || result.value->code != 0) return;
    const std::string old = info_.nick;
    info_.nick = nick;
    std::string boards;
    for (const std::string& board : result.value->data) boards += (boards.empty() ? "" : ",") + board;
    Call(Func::GetScoreToCache_NameChange(acknowledged_.uid, old, nick, boards));
  }

  Shared& shared_;
  int index_;
  std::mt19937 random_;
  BlockingCloud cloud_;
  Entity::Info info_;
  bool renamed_ = false;
  std::optional<Clock::time_point> nextCall_;
  // A play under way: its start reported, its clear due once the play has lasted its time.
  struct PlayUnderWay {
    std::string board;
    Clock::time_point due;
  };
  std::deque<PlayUnderWay> plays_;
  std::vector<bool> underWay_ = std::vector<bool>(STAGE_COUNT + 1);  // by stage
  Clock::duration backOff_ = Clock::duration::zero();
  std::map<std::string, std::vector<double>> latencies_;
  std::map<std::string, std::int64_t> failures_;
};

// The flooding player: its account made first, then its leaderboard asked on every
// connection until the deadline.
class Flood {
 public:
  Flood(const Shared& shared, const LoadOptions& options)
      : identity_(options.folder / "flooder.identity"), uid_("load-" + options.runName + "-flood") {
    const InvokeRequest account = Func::GetUserRequest(uid_, "");
    BlockingCloud(shared.endpoints.front(), identity_, CALL_TIMEOUT, nullptr, PlayerAddress(0))
        .Invoke(account.functionName, account.payload);
  }
  void Start(const Shared& shared, int connections) {
    for (int i = 0; i < connections; ++i) {
      threads_.emplace_back([this, &shared] {
        BlockingCloud cloud(shared.endpoints.front(), identity_, CALL_TIMEOUT, nullptr, PlayerAddress(0));
        const InvokeRequest request = Func::GetLeaderBoardRequest(uid_, "");
        while (Clock::now() < shared.deadline) {
          ++(cloud.Invoke(request.functionName, request.payload).ok ? answered_ : refused_);
        }
      });
    }
  }
  void Join(LoadReport& report) {
    for (std::thread& thread : threads_) thread.join();
    report.floodAnswered = answered_.load();
    report.floodRefused = refused_.load();
  }

 private:
  std::filesystem::path identity_;
  std::string uid_;
  std::vector<std::thread> threads_;
  std::atomic<std::int64_t> answered_{0}, refused_{0};
};

}  // namespace

LoadReport RunLoad(const LoadOptions& options) {
  if (options.players < 1 || options.players > MAX_LOAD_PLAYERS) {
    throw std::invalid_argument("players: expected 1 to " + std::to_string(MAX_LOAD_PLAYERS));
  }
  if (!(options.seconds > 0) || options.seconds > MAX_LOAD_SECONDS) {
    throw std::invalid_argument("seconds: expected more than 0 and at most " + std::to_string(int(MAX_LOAD_SECONDS)));
  }
  if (!(options.rate >= 0)) throw std::invalid_argument("rate: expected 0 or more calls per second");
  if (!options.proofs.empty() && options.proofs.size() != static_cast<std::size_t>(STAGE_COUNT)) {
    throw std::invalid_argument("proofs: expected one for each of the " + std::to_string(STAGE_COUNT) + " stages");
  }
  std::filesystem::create_directories(options.folder);

  Shared shared(options, EndpointsOf(options.urls, options.poolId));
  std::optional<StallingConnections> stalling;
  if (options.idleConnections > 0 || options.tricklingConnections > 0) {
    const std::string host = Endpoint::Parse(options.urls.front())->host;
    const auto port = std::stoi(host.substr(host.rfind(':') + 1));
    stalling.emplace(port, options.idleConnections, options.tricklingConnections);
    // They are open before the players come, as they would be on a server under attack.
    std::this_thread::sleep_for(STALLING_SETTLE);
  }
  std::vector<std::unique_ptr<Player>> players;
  for (int i = 0; i < options.players; ++i) players.push_back(std::make_unique<Player>(shared, i));
  std::optional<Flood> flood;
  if (options.floodConnections > 0) flood.emplace(shared, options);
  const auto start = shared.start = Clock::now();
  shared.deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  std::vector<std::thread> threads;
  for (auto& player : players) threads.emplace_back([&player] { player->Play(); });
  if (flood) flood->Start(shared, options.floodConnections);

  std::atomic<bool> done{false};
  std::thread progress([&] {
    std::int64_t last = 0;
    while (!done) {
      for (int tick = 0; tick < 10 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (done || !options.progress) continue;
      const std::int64_t calls = shared.calls.load();
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      options.progress(std::to_string(static_cast<int>(elapsed)) + " s  " + std::to_string(calls) + " calls  " +
                       std::to_string(calls - last) + "/s  " + std::to_string(shared.errors.load()) + " errors");
      last = calls;
    }
  });
  for (std::thread& thread : threads) thread.join();
  done = true;
  progress.join();

  LoadReport report;
  if (flood) flood->Join(report);
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  report.calls = shared.calls.load();
  report.errors = shared.errors.load();
  report.recordsAcknowledged = shared.recordsAcknowledged.load();
  report.recordsBelieved = shared.recordsBelieved.load();
  const auto figuresOf = [](std::vector<double>& samples, std::int64_t errors) {
    return FunctionFigures{static_cast<std::int64_t>(samples.size()), errors, Percentile(samples, 0.50),
                           Percentile(samples, 0.99)};
  };
  std::vector<double> all;
  for (auto& [name, samples] : shared.latencies) {
    all.insert(all.end(), samples.begin(), samples.end());
    report.byFunction[name] = figuresOf(samples, shared.failures[name]);
  }
  report.allCalls = figuresOf(all, report.errors);
  report.sampleErrors = shared.sampleErrors;
  const auto seconds = static_cast<std::size_t>(std::ceil(options.seconds));
  for (std::size_t second = 0; second < seconds && second < shared.answered.size(); ++second) {
    report.answeredPerSecond.push_back(shared.answered[second].load());
    report.failedPerSecond.push_back(shared.failed[second].load());
  }
  for (auto& player : players) report.acknowledged.push_back(player->acknowledged_);
  return report;
}

LossReport CheckAcknowledged(const std::vector<std::string>& urls, const std::string& poolId,
                             const std::vector<PlayerAcknowledged>& players) {
  const std::vector<CloudEndpoints> servers = EndpointsOf(urls, poolId);
  LossReport report;
  std::mutex mutex;
  std::atomic<std::size_t> next{0};
  // Every player on every server: each must hold all that any of them acknowledged.
  auto check = [&] {
    for (std::size_t job = next++; job < players.size() * servers.size(); job = next++) {
      const PlayerAcknowledged& player = players[job % players.size()];
      const std::string& server = urls[job / players.size()];
      if (player.savedCoin < 0 && player.bestRecord.empty()) continue;
      BlockingCloud cloud(servers[job / players.size()], player.identityFile, CALL_TIMEOUT);
      std::vector<std::string> lost;
      std::int64_t recordsLost = 0;
      if (player.savedCoin >= 0) {
        const CloudAnswer item = cloud.GetItem(player.uid, "info");
        const auto info = item.ok ? FromJson<Entity::Info>(item.body) : decltype(FromJson<Entity::Info>(""))();
        if (!info || info.value->coin < player.savedCoin) lost.push_back(server + ": " + player.uid + ": save of coin " + std::to_string(player.savedCoin));
      }
      if (!player.bestRecord.empty()) {
        const CloudAnswer board = cloud.Invoke("tolvar-leaderboard", Func::GetLeaderBoardRequest(player.uid, "").payload);
        const json parsed = board.ok ? json::parse(board.body, nullptr, false) : json();
        for (const auto& [name, best] : player.bestRecord) {
          const int stage = LevelNumOfBoard(name).value();
          const bool held = parsed.is_object() && parsed["stageList"].size() >= static_cast<std::size_t>(stage) &&
                            parsed["stageList"][stage - 1]["my"]["rank"] != "" &&
                            parsed["stageList"][stage - 1]["my"]["score"].get<float>() <= best;
          if (!held) {
            ++recordsLost;
            lost.push_back(server + ": " + player.uid + ": record " + name + " " + Func::ScoreText(best));
          }
        }
      }
      std::lock_guard lock(mutex);
      report.savesChecked += player.savedCoin >= 0 ? 1 : 0;
      report.savesLost += static_cast<std::int64_t>(lost.size()) - recordsLost;
      report.recordsChecked += static_cast<std::int64_t>(player.bestRecord.size());
      report.recordsLost += recordsLost;
      for (std::string& line : lost) {
        if (report.details.size() < SAMPLE_ERRORS) report.details.push_back(std::move(line));
      }
    }
  };
  std::vector<std::thread> checkers;
  for (int i = 0; i < 16; ++i) checkers.emplace_back(check);
  for (std::thread& checker : checkers) checker.join();
  return report;
}

}  // namespace tolvar
