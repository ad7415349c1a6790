#include "maker/maker_operations.h"

#include "maker/shared_stage_play.h"
#include "maker/stage_list.h"
#include "maker/stage_maker.h"
#include "maker/stage_proving.h"

namespace tolvar {

void RegisterMaker(BehaviourTypes& types, Operations& operations) {
  types.Add<StageMaker>();
  types.Add<StageList>();
  types.Add<StageProving>();
  types.Add<SharedStagePlay>();
  operations.Add("Open", &StageMaker::Open);
  operations.Add("Close", &StageMaker::Close);
  operations.Add("Pick", &StageMaker::Pick);
  operations.Add("PaintAtPointer", &StageMaker::PaintAtPointer);
  operations.Add("Paint", &StageMaker::Paint);
  operations.Add("ResizeRows", &StageMaker::ResizeRows);
  operations.Add("ResizeColumns", &StageMaker::ResizeColumns);
  operations.Add("Check", &StageMaker::Check);
  operations.Add("Share", &StageMaker::Share);
  operations.Add("Open", &StageList::Open);
  operations.Add("Close", &StageList::Close);
  operations.Add("OpenTyped", &StageList::OpenTyped);
  operations.Add("OpenCode", &StageList::OpenCode);
  operations.Add("PlayRow", &StageList::PlayRow);
  operations.Add("ShareRow", &StageList::ShareRow);
  operations.Add("DeleteRow", &StageList::DeleteRow);
  operations.Add("Page", &StageList::Page);
  operations.Add("Stop", &StageProving::Stop);
}

}  // namespace tolvar
