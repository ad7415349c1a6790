#pragma once
// The holder of the background objects, which stage-group changes reach.
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace tolvar {

class BackgroundManager : public BehaviourOf<BackgroundManager> {
 public:
  static constexpr std::string_view kClassName = "BackgroundManager";
  static BackgroundManager* _instance;

  ~BackgroundManager() override;
  void Fields(FieldTable& t) override;
  void Awake() override;

  // Called with the stage group when the current group is set. The background is fixed
  // scene content, so a group change leaves it as it is.
  void SetBg(int id);

  std::vector<GameObject*> backgrounds;
  GameObject* currentBg = nullptr;
};

}  // namespace tolvar
