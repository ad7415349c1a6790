#include "maker/stage_list.h"

#include <algorithm>
#include <utility>

#include "board/stage_code.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "maker/shared_stage_play.h"
#include "maker/shared_stages.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"
#include "records/func.h"

namespace tolvar {
namespace {

using Child = Behaviour::ChildPath;
constexpr Child kPanel{"", "Panel"};
constexpr Child kTitle{"", "Panel/Frame/Title"};
constexpr Child kField{"", "Panel/Frame/InputField"};
constexpr Child kPlaceholder{"", "Panel/Frame/InputField/Placeholder"};
constexpr Child kOpenLabel{"", "Panel/Frame/Open/Text"};
constexpr Child kMessage{"", "Panel/Frame/Message"};
constexpr Child kEmpty{"", "Panel/Frame/Empty"};
constexpr Child kPageText{"", "Panel/Frame/PageText"};
constexpr Child kPrevious{"", "Panel/Frame/Previous"};
constexpr Child kNext{"", "Panel/Frame/Next"};
constexpr Child kRows[StageList::kRowsPerPage] = {
    {"", "Panel/Frame/Rows/Row0"}, {"", "Panel/Frame/Rows/Row1"}, {"", "Panel/Frame/Rows/Row2"},
    {"", "Panel/Frame/Rows/Row3"}, {"", "Panel/Frame/Rows/Row4"}};

std::string FaultText(StageCodeFault fault) {
  const MultiText& t = *MultiText::lm;
  switch (fault) {
    case StageCodeFault::kEmpty: return t.CodeEmpty();
    case StageCodeFault::kTooLong: return t.CodeTooLong();
    case StageCodeFault::kUnknownLetter: return t.CodeUnknownLetter();
    case StageCodeFault::kCheckFails: return t.CodeMistyped();
    case StageCodeFault::kBadContent: return t.CodeNotAStage();
    case StageCodeFault::kBreaksFormat: return t.CodeBreaksRules();
    case StageCodeFault::kNone: break;
  }
  return "";
}

std::vector<KeptStage> KeptList(Scene& scene) {
  return SharedStages(*scene.services().stages).List([&scene](const std::string& line) {
    scene.services().log->Write(LogLevel::Warning, line);
  });
}

}  // namespace

std::vector<Behaviour::ChildPath> StageList::ChildPaths() const {
  std::vector<ChildPath> paths{kPanel, kTitle, kField, kPlaceholder, kOpenLabel, kMessage, kEmpty, kPageText, kPrevious, kNext};
  paths.insert(paths.end(), std::begin(kRows), std::end(kRows));
  return paths;
}

bool ShareKeptStage(Scene& scene, const KeptStage& stage) {
  if (stage.made && !stage.cleared) return false;
  scene.services().sharing->Share(
      MultiText::lm->ShareStageText(stage.bestDrags) + " " + stage.code, "stage=" + stage.code);
  return true;
}

void StageList::Open() {
  page_ = 0;
  Say("");
  if (MultiText::lm) {
    SetLabel(&ChildAt(kTitle), MultiText::lm->EnterCode());
    SetLabel(&ChildAt(kPlaceholder), MultiText::lm->CodeHint());
    SetLabel(&ChildAt(kOpenLabel), MultiText::lm->Open());
  }
  if (auto* field = ChildAt(kField).Get<InputField>()) field->SetText("");
  SetShown(&ChildAt(kPanel), true);
  ShowRows();
}

void StageList::Close() { SetShown(&ChildAt(kPanel), false); }

void StageList::Update(float) {
  if (pending_.empty() || !GameManager::_instance || !GameManager::_instance->isIntroLoadingComplete) return;
  OpenCode(std::exchange(pending_, {}));
}

void StageList::Say(const std::string& message) { SetLabel(&ChildAt(kMessage), message); }

void StageList::OpenTyped() {
  if (auto* field = ChildAt(kField).Get<InputField>()) OpenCode(field->text);
}

void StageList::OpenCode(const std::string& code) {
  if (!IsShown(&ChildAt(kPanel))) Open();
  const StageCodeReading reading = ReadStageCode(code);
  if (reading.fault != StageCodeFault::kNone) return Say(FaultText(reading.fault));
  Say("");
  if (SharedStagePlay* play = scene().FindBehaviour<SharedStagePlay>())
    play->Open(reading.stage, false, [this](const std::string& why) { Say(why); });
}

std::optional<KeptStage> StageList::Row(int row) const {
  const std::vector<KeptStage> kept = KeptList(scene());
  const size_t at = static_cast<size_t>(page_ * kRowsPerPage + row);
  if (row < 0 || row >= kRowsPerPage || at >= kept.size()) return std::nullopt;
  return kept[at];
}

void StageList::PlayRow(int row) {
  if (const auto kept = Row(row)) OpenCode(kept->code);
}

void StageList::ShareRow(int row) {
  if (const auto kept = Row(row)) Say(ShareKeptStage(scene(), *kept) ? MultiText::lm->Shared() : MultiText::lm->ClearToShare());
}

void StageList::DeleteRow(int row) {
  if (const auto kept = Row(row)) SharedStages(*scene().services().stages).Delete(kept->code);
  ShowRows();
}

void StageList::Page(int step) {
  page_ += step;
  ShowRows();
}

void StageList::ShowRows() {
  if (!MultiText::lm) return;
  const std::vector<KeptStage> kept = KeptList(scene());
  const int pages = std::max(1, static_cast<int>((kept.size() + kRowsPerPage - 1) / kRowsPerPage));
  page_ = std::clamp(page_, 0, pages - 1);
  for (int row = 0; row < kRowsPerPage; ++row) {
    GameObject& object = ChildAt(kRows[row]);
    const size_t at = static_cast<size_t>(page_ * kRowsPerPage + row);
    SetShown(&object, at < kept.size());
    if (at >= kept.size()) continue;
    const KeptStage& stage = kept[at];
    SetLabel(object.Child("Code"), (stage.made ? MultiText::lm->MyStage() + "  " : "") + stage.code.substr(0, 11) + "\u2026");
    SetLabel(object.Child("Best"), stage.cleared ? Func::GetTimeStr(stage.bestTime, true) + " \u00b7 " +
                                                        MultiText::lm->DragCount(stage.bestDrags)
                                                  : MultiText::lm->NotCleared());
  }
  SetShown(&ChildAt(kEmpty), kept.empty());
  SetLabel(&ChildAt(kEmpty), MultiText::lm->NoStages());
  SetLabel(&ChildAt(kPageText), pages > 1 ? MultiText::lm->PageOf(page_ + 1, pages) : "");
  SetShown(&ChildAt(kPrevious), page_ > 0);
  SetShown(&ChildAt(kNext), page_ + 1 < pages);
}

}  // namespace tolvar
