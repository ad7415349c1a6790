#include "maker/shared_stage_play.h"

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "maker/shared_stages.h"
#include "maker/stage_list.h"
#include "maker/stage_maker.h"
#include "maker/stage_proving.h"
#include "platform/scene.h"
#include "play/play_rules.h"
#include "play/ranking.h"
#include "presentation/multi_text.h"
#include "records/grade_model.h"

namespace tolvar {
namespace {

constexpr const char* kBoardPrefix = "stage-";

}  // namespace

std::string RefusalText(solver::StageProofOutcome outcome) {
  if (!MultiText::lm) return "";
  switch (outcome) {
    case solver::StageProofOutcome::kAlreadySolved: return MultiText::lm->AlreadySolved();
    case solver::StageProofOutcome::kUnsolvable: return MultiText::lm->Unsolvable();
    case solver::StageProofOutcome::kPastBudget: return MultiText::lm->PastBudget();
    case solver::StageProofOutcome::kProven: break;
  }
  return "";
}

void SharedStagePlay::Open(const SharedStage& stage, bool made, std::function<void(const std::string& why)> refused) {
  StageProving* proving = scene().FindBehaviour<StageProving>();
  if (!proving) return;
  proving->Prove(stage, [this, stage, made, refused = std::move(refused)](const solver::StageProof& proof) {
    if (proof.outcome != solver::StageProofOutcome::kProven) {
      if (refused) refused(RefusalText(proof.outcome));
      return;
    }
    stage_ = stage;
    code_ = StageCode(stage);
    proof_ = proof;
    SharedStages kept(*scene().services().stages);
    const std::optional<KeptStage> known = kept.Find(code_);
    made_ = made || (known && known->made);
    kept.Keep(known ? *known : KeptStage{code_, made_});
    Show();
  });
}

void SharedStagePlay::BuildBoard() {
  board_ = Entity::Stage{};
  board_.boardName = kBoardPrefix + code_;
  board_.std = ModelThresholds(proof_.drags);
  const std::optional<KeptStage> kept = SharedStages(*scene().services().stages).Find(code_);
  if (!kept || !kept->cleared) return;
  board_.count = 1;
  board_.top.push_back({GameManager::_instance->user.nick, kept->bestTime});
  // Ranks count from 0, as the backend sends them.
  board_.my = {"0", kept->bestTime, play::GradeAt(board_.std, kept->bestTime), 0};
}

void SharedStagePlay::Show() {
  GameManager& gm = *GameManager::_instance;
  BuildBoard();
  // The ranking screen takes the place of the panel that opened the stage.
  if (auto* maker = scene().FindBehaviour<StageMaker>()) maker->Close();
  if (auto* list = scene().FindBehaviour<StageList>()) list->Close();
  SetShown(gm.rankingUi, true);
  if (Ranking::_instance) Ranking::_instance->ShowMode(*this);
}

std::string SharedStagePlay::Title() const {
  if (!MultiText::lm) return "";
  return made_ ? MultiText::lm->MyStage() : MultiText::lm->SharedStage();
}

void SharedStagePlay::CreateBoard() {
  // The code picks the floor's colours, so a stage looks the same wherever it is opened.
  int theme = 0;
  for (char c : code_) theme = (theme + static_cast<unsigned char>(c)) % 5;
  AllLevels::_instance->CreateOutsideLevel({stage_.word, stage_.board, "", 1.0f}, proof_.drags, proof_.solution, theme,
                                           Title());
}

void SharedStagePlay::SaveResult(float time, bool newBest, std::function<void()> filed) {
  SharedStages kept(*scene().services().stages);
  KeptStage entry = kept.Find(code_).value_or(KeptStage{code_, made_});
  const Level* board = AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr;
  if (newBest || !entry.cleared) {
    entry.bestTime = time;
    entry.bestDrags = board ? board->dragCount : 0;
  }
  entry.cleared = true;
  kept.Keep(entry);
  BuildBoard();
  filed();
}

}  // namespace tolvar
