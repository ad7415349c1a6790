#pragma once
// Fits the fixed 9:16 play field to the screen's shape, once, when the scene starts.
#include <string_view>

#include "platform/behaviour.h"
#include "platform/math.h"

namespace tolvar {

class CameraScaler : public BehaviourOf<CameraScaler> {
 public:
  static constexpr std::string_view kClassName = "CameraScaler";

  void Fields(FieldTable& t) override;
  void Start() override;

  bool maintainWidth = true;  // keep the reference width visible (else the height)
  int adaptPosition = 0;      // the edge that stays put: 1 top/right, 0 centre, -1 bottom/left
  float defaultWidth = 0, defaultHeight = 0;  // half-extents of the 9:16 reference frame
  Vec3 CameraPos{};                           // where the scene placed the camera
};

}  // namespace tolvar
