#include "maker/stage_proving.h"

#include "game/panels.h"
#include "presentation/multi_text.h"

namespace tolvar {
namespace {

using Child = Behaviour::ChildPath;
constexpr Child kPanel{"", "Panel"};
constexpr Child kTitle{"", "Panel/Frame/Title"};
constexpr Child kFill{"", "Panel/Frame/Bar/Fill"};
constexpr Child kStopLabel{"", "Panel/Frame/Stop/Text"};

}  // namespace

std::vector<Behaviour::ChildPath> StageProving::ChildPaths() const { return {kPanel, kTitle, kFill, kStopLabel}; }

void StageProving::Show(bool shown) {
  SetShown(&ChildAt(kPanel), shown);
  if (!shown || !MultiText::lm) return;
  SetLabel(&ChildAt(kTitle), MultiText::lm->ProvingBest());
  SetLabel(&ChildAt(kStopLabel), MultiText::lm->Stop());
}

void StageProving::Prove(const SharedStage& stage, std::function<void(const solver::StageProof&)> done) {
  run_ = std::make_unique<solver::StageProofRun>(stage);
  done_ = std::move(done);
  if (Image* fill = ImageOf(&ChildAt(kFill))) fill->fillAmount = 0;
  Show(true);
}

void StageProving::Stop() {
  run_.reset();
  done_ = {};
  Show(false);
}

void StageProving::Update(float) {
  if (!run_) return;
  const bool ended = run_->Step(kTurnsPerFrame);
  if (Image* fill = ImageOf(&ChildAt(kFill))) fill->fillAmount = run_->Progress();
  if (!ended) return;
  const solver::StageProof proof = run_->proof();
  auto done = std::move(done_);
  Stop();
  if (done) done(proof);
}

}  // namespace tolvar
