// The leaderboard's local copy with the grades last shown to the player, and the result of
// a clear: record item -> cache report -> profile, each step started by the one before.
#include <string>
#include <unordered_map>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "records/daily.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "records/play_proof.h"
#include "records/stages.h"

namespace tolvar {

namespace {

constexpr const char* kLocalCopyKey = "leaderBoard";

// The drags played on the board as a solution's text; empty when there is no board or the
// text is too long to send.
std::string PlayedDrags(const Level* board) {
  if (!board) return {};
  std::string text = WriteSolution(Grid::FromSettings(board->settings), board->playedDrags);
  return text.size() <= MAX_RECORD_DRAGS_BYTES ? text : std::string();
}

}  // namespace

Entity::LeaderBoard GameManager::GetPreLeaderBoard() const {
  const std::string text = scene().services().settings->GetString(kLocalCopyKey, "");
  if (text.empty()) return {};
  Decoded<Entity::LeaderBoard> copy = FromJson<Entity::LeaderBoard>(text);
  if (!copy) {
    WriteLog(scene(), LogLevel::Warning, "the local leaderboard copy is unreadable (" + copy.error + "); starting afresh");
    return {};
  }
  return std::move(*copy.value);
}

void GameManager::SetPreLeaderBoard(const Entity::LeaderBoard& board) {
  scene().services().settings->SetString(kLocalCopyKey, ToJson(board));
}

Entity::LeaderBoard GameManager::ConvertNewLeaderBoard(Entity::LeaderBoard newLeaderBoard) {
  const bool hasCopy = !scene().services().settings->GetString(kLocalCopyKey, "").empty();
  if (!hasCopy) {
    for (Entity::Stage& stage : newLeaderBoard.stageList) stage.my.preGrade = stage.my.grade;
  } else {
    const Entity::LeaderBoard copy = GetPreLeaderBoard();
    std::unordered_map<std::string, int> shown;  // the first board of each name counts
    for (const Entity::Stage& stage : copy.stageList) shown.emplace(stage.boardName, stage.my.preGrade);
    for (Entity::Stage& stage : newLeaderBoard.stageList)
      if (auto found = shown.find(stage.boardName); found != shown.end()) stage.my.preGrade = found->second;
  }
  SetPreLeaderBoard(newLeaderBoard);
  return newLeaderBoard;
}

void GameManager::RefreshPreGrade() {
  Entity::LeaderBoard copy = GetPreLeaderBoard();
  const std::string board = BoardName(GetCurrentLevelNum());
  for (Entity::Stage& stage : copy.stageList) {
    if (stage.boardName != board) continue;
    stage.my.preGrade = nowGrade;
    SetPreLeaderBoard(copy);
    return;
  }
}

float GameManager::ClearTime() const {
  const bool solvedInBonus = isBonusTime && !isBonusTimeEnd;
  return solvedInBonus || gameTime < 0 ? 0.f : gameTime;
}

void GameManager::SaveGameResult() {
  const float time = ClearTime();
  const bool firstResult = nowStage.my.rank.empty();
  const bool newBest = firstResult || time < nowStage.my.score;
  // The drags go with the time they came with: kept once that time is, and none for a
  // clear that power-ups helped.
  const Level* board = AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr;
  const int drags = board && !board->powerUpsUsed ? board->dragCount : 0;
  myRecordDrags = PlayedDrags(board);
  if (playMode) {
    playMode->SaveResult(time, newBest, [this, newBest, boardName = nowStage.boardName, drags] {
      if (newBest) KeepBestDrags(boardName, drags);
      SetClearExitsClickable(true);
    });
    return;
  }
  const ClearInSaving& clear =
      clearInSaving_.emplace(ClearInSaving{GetCurrentLevelNum(), nowGrade, firstResult, clearRewardCoin, drags});
  if (!newBest) {
    SaveClearAndProfile(clear.levelNum, clear.grade);
    return;
  }
  myRecord = Entity::Record{user.uid, BoardName(clear.levelNum), user.nick, time};
  SaveMyRecordToDB();
}

void GameManager::SaveMyRecordToDB() {
  scene().services().cloud->PutItem(ToJson(myRecord), [this](const CloudAnswer& answer) {
    if (!answer.ok) {
      WriteLog(scene(), LogLevel::Error, "record save failed: " + answer.error);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_SAVE_MY_RECORD_TO_DB);
      return;
    }
    SaveMyRecordToCache();
  });
}

void GameManager::SaveMyRecordToCache() {
  InvokeRequest request = Func::GetScoreToCache_Record(user.uid, myRecord.ctg, user.nick, Func::ScoreText(myRecord.scr));
  if (!myRecordDrags.empty()) AddDrags(request, myRecordDrags);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    if (!answer.ok) {
      WriteLog(scene(), LogLevel::Error, "record report to the cache failed: " + answer.error);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_SAVE_MY_RECORD_TO_CACHE);
      return;
    }
    if (!clearInSaving_) return;  // the operation called on its own: no clear to apply
    // The reward of a first result is paid only once the result stands on the board: a chain
    // given up before this point leaves the board without it, so the next clear is a first
    // result again and pays then.
    const ClearInSaving& clear = *clearInSaving_;
    KeepBestDrags(myRecord.ctg, clear.drags);
    if (clear.firstResult) user.coin += clear.rewardCoin;
    SaveClearAndProfile(clear.levelNum, clear.grade);
  });
}

void GameManager::ReportPlayStart(int levelIndex) {
  const std::string board = playMode ? playMode->Board().boardName : BoardName(levelIndex + 1);
  // Only the backend's boards, a stage's and a day's: a shared stage keeps its times here.
  if (!LevelNumOfBoard(board) && !DateOfDailyBoard(board)) return;
  const InvokeRequest request = PlayStartRequest(user.uid, board);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    // Without it the play's record is kept all the same, only not believed by others' boards.
    if (!answer.ok) WriteLog(scene(), LogLevel::Warning, "play start report failed: " + answer.error);
  });
}

}  // namespace tolvar
