#pragma once
// "Enter a code": a field for a stage's code, and the stages made and opened on this device,
// five a page, each to play again, to share (a made one once its maker cleared it) or to
// delete. A code from a link arrives here too.
#include <optional>
#include <string>
#include <string_view>

#include "maker/shared_stages.h"
#include "platform/behaviour.h"

namespace tolvar {

class StageList : public BehaviourOf<StageList> {
 public:
  static constexpr std::string_view kClassName = "StageList";
  static constexpr int kRowsPerPage = 5;

  std::vector<ChildPath> ChildPaths() const override;

  void Open();
  void Close();
  void OpenTyped();  // the field's code
  // A code typed, pasted or from a link: one line of why when it is no stage that can be
  // played, else that stage's ranking screen.
  void OpenCode(const std::string& code);
  // A code from a link: opened once the menu is up.
  void OpenWhenReady(const std::string& code) { pending_ = code; }
  void Update(float deltaTime) override;
  void PlayRow(int row);
  void ShareRow(int row);
  void DeleteRow(int row);
  void Page(int step);

 private:
  void ShowRows();
  void Say(const std::string& message);
  std::optional<KeptStage> Row(int row) const;  // the kept stage a row of this page shows

  int page_ = 0;
  std::string pending_;
};

// Shares a kept stage's code with the platform's share sheet or clipboard; false (nothing
// shared) while a made stage has not been cleared by its maker.
bool ShareKeptStage(Scene& scene, const KeptStage& stage);

}  // namespace tolvar
