#pragma once
// A control that only opens a store page: shown where the device opens one (a phone's store
// app), left out where it cannot, so no control does nothing when pressed.
#include <string_view>

#include "platform/behaviour.h"
#include "platform/scene.h"

namespace tolvar {

class StoreLink : public BehaviourOf<StoreLink> {
 public:
  static constexpr std::string_view kClassName = "StoreLink";
  void Awake() override { gameObject().SetActive(scene().services().opensStorePages); }
};

}  // namespace tolvar
