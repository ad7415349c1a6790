#pragma once
// The records that cross the network or live on the device: table items, the player
// record, the leaderboard and the nickname-change result. Plain data; JSON in entity_json.h.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvar {

struct Entity {
  // Table item admin / serviceInfo: the newest app version as decimal text.
  struct ServiceInfo {
    std::string uid;
    std::string ctg;
    std::string version;
    bool operator==(const ServiceInfo&) const = default;
  };

  // Table item player uid / board name: the player's best time on that board.
  struct Record {
    std::string uid;
    std::string ctg;
    std::string nick;
    float scr = 0;
    bool operator==(const Record&) const = default;
  };

  // The profile item, field for field the player record.
  struct Info {
    std::string uid;
    std::string ctg;
    std::string nick;
    std::int32_t ham = 0;
    std::int32_t clk = 0;
    std::int32_t swt = 0;
    std::int32_t mix = 0;
    std::int32_t coin = 0;
    std::int32_t life = 0;
    std::int32_t star = 0;
    std::int32_t pgs = 0;
    std::string grd;
    std::int32_t hdt = 0;
    std::int32_t isNkCg = 0;
    bool operator==(const Info&) const = default;
  };

  struct User {
    std::string uid;
    std::string ctg;
    std::string nick;
    std::int32_t ham = 0;
    std::int32_t clk = 0;
    std::int32_t swt = 0;
    std::int32_t mix = 0;
    std::int32_t coin = 0;
    std::int32_t life = 0;
    std::int32_t star = 0;
    std::int32_t pgs = 0;
    std::string grd;
    std::int32_t hdt = 0;
    std::int32_t isNkCg = 0;
    bool operator==(const User&) const = default;
  };

  struct Top {
    std::string nick;
    float score = 0;
    bool operator==(const Top&) const = default;
  };

  // The player's standing on one board; an empty rank means no result there.
  struct My {
    std::string rank;
    float score = 0;
    std::int32_t grade = 0;
    std::int32_t preGrade = 0;
    bool operator==(const My&) const = default;
  };

  struct Stage {
    std::string boardName;
    std::int32_t count = 0;
    std::vector<Top> top;
    My my;
    std::vector<float> std;
    bool operator==(const Stage&) const = default;
  };

  struct LeaderBoard {
    std::vector<Stage> stageList;
    bool operator==(const LeaderBoard&) const = default;
  };

  // A day's stage (tolvar-daily): its UTC date, its word and grid (top row first), its
  // proven fewest drags with a solution in that many (a text of moves as StageOptima keeps
  // them) and the generator version that made it from the date; in an answer, the date's
  // leaderboard board too.
  struct Daily {
    std::string date;
    std::string word;
    std::vector<std::string> rows;
    std::int32_t drags = 0;
    std::string solution;
    std::int32_t generator = 0;
    Stage board;
    bool operator==(const Daily&) const = default;
  };

  // Answer of the nickname change: code 0 accepted; data lists the player's boards.
  struct Result {
    std::int32_t code = 0;
    std::string msg;
    std::vector<std::string> data;
    bool operator==(const Result&) const = default;
  };

  static Info UserToInfo(const User& user);
};

}  // namespace tolvar
