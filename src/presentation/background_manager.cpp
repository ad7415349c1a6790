/*
 * Publishes the background holder through a static pointer, which the destructor clears only while
 * it still points to this object.
 */
#include "presentation/background_manager.h"

namespace tolvar {

BackgroundManager* BackgroundManager::_instance = nullptr;

BackgroundManager::~BackgroundManager() {
  if (_instance == this) _instance = nullptr;
}

void BackgroundManager::Fields(FieldTable& t) {
  t("backgrounds", backgrounds);
  t("currentBg", currentBg);
}

void BackgroundManager::Awake() { _instance = this; }

void BackgroundManager::SetBg(int /*id*/) {}

}  // namespace tolvar
