#pragma once
// Simulated players against tolvar-servers, for tolvar-load and the tests that break
// servers: each player starts up (identity, profile, leaderboard), then clears stages
// (play start, record item, ranking report with the play's drags, profile save) and changes
// its nickname once, backing off after a failed call. What a server acknowledged is kept,
// so it can be checked against what every server holds afterwards.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "records/play_proof.h"

namespace tolvar {

enum class LoadMix {
  Full,         // start-up, clears with records and saves, nickname changes, leaderboards
  Records,      // start-up, then only the ranking reports of clears
  Leaderboard,  // start-up, then only leaderboard answers
};

inline constexpr int MAX_LOAD_PLAYERS = 2000;
inline constexpr double MAX_LOAD_SECONDS = 600;

// Players come from loopback addresses of their own, this many to an address (127.0.1.1,
// 127.0.1.2, ...), as players from many places would: a server's limits per address
// then see each address's share.
inline constexpr int LOAD_PLAYERS_PER_ADDRESS = 50;

struct LoadOptions {
  // Loopback tolvar-servers over one store and one secret; player i plays against the
  // (i mod n)th.
  std::vector<std::string> urls;
  std::string poolId;
  int players = 200;
  double seconds = 10;
  LoadMix mix = LoadMix::Full;
  // By stage, how the players prove their records as the game does, so that the server
  // believes them: each play's start reported, then its record with these drags, sent once
  // the play has lasted the time it reports (CatalogueProofs). None: records without start
  // or drags, at times of 3 to 123 s, which the server keeps for their players alone.
  std::vector<StageProof> proofs;
  // In the records mix, each player reports on a board of its own (player i on stage
  // i mod 220 + 1), so that the players of one board's shard are told apart from others.
  bool ownBoard = false;
  // Calls per second offered by all players together, each player keeping its share on a
  // fixed schedule (0: every player calls again as soon as it has its answer). A late
  // answer makes the next call late, and that wait counts in its latency.
  double rate = 0;
  std::filesystem::path folder;  // identity files, one per player
  std::string runName;           // part of every uid, so runs do not meet
  std::function<void(const std::string&)> progress;  // about once a second
  // Connections kept open at the first server meanwhile, idle or trickling a request a
  // byte a second (StallingConnections): what the players' figures must shrug off.
  int idleConnections = 0;
  int tricklingConnections = 0;
  // One more player, from the first players' address, asking for its leaderboard on this
  // many connections at once, each again as soon as answered or refused: a flood that the
  // players' figures should not feel (0: none). Its calls count apart from theirs.
  int floodConnections = 0;
};

struct FunctionFigures {
  std::int64_t calls = 0;
  std::int64_t errors = 0;
  double p50Ms = 0;
  double p99Ms = 0;
};

struct PlayerAcknowledged {
  std::string uid;
  std::filesystem::path identityFile;
  std::map<std::string, float> bestRecord;  // board -> best acknowledged time
  std::int32_t savedCoin = -1;              // coin value of the last acknowledged save
};

struct LoadReport {
  double seconds = 0;
  std::int64_t calls = 0;
  std::int64_t errors = 0;
  // Ranking reports of records acknowledged, and those of them the server believed.
  std::int64_t recordsAcknowledged = 0, recordsBelieved = 0;
  std::map<std::string, FunctionFigures> byFunction;
  FunctionFigures allCalls;
  std::vector<std::string> sampleErrors;  // the first few, for the operator
  std::vector<PlayerAcknowledged> acknowledged;
  // Calls answered and failed in each second of the run, from its start: an outage's
  // length and its failures.
  std::vector<std::int64_t> answeredPerSecond;
  std::vector<std::int64_t> failedPerSecond;
  // The flooding player's calls.
  std::int64_t floodAnswered = 0;
  std::int64_t floodRefused = 0;
};

// Throws std::invalid_argument for options out of bounds (players, seconds, a URL that is
// not on the loopback network, proofs not one a stage).
LoadReport RunLoad(const LoadOptions& options);

// Counted over every server asked.
struct LossReport {
  std::int64_t recordsChecked = 0, recordsLost = 0;
  std::int64_t savesChecked = 0, savesLost = 0;
  std::vector<std::string> details;
};
// Asks each server, as each player, whether it holds what that player was acknowledged.
LossReport CheckAcknowledged(const std::vector<std::string>& urls, const std::string& poolId,
                             const std::vector<PlayerAcknowledged>& players);

}  // namespace tolvar
