#pragma once
// One cell of the live board: its fixed kind, what stands on it now, its picture and the
// collider that receives taps (off while a block stands on it).
#include <functional>
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/components.h"

namespace tolvar {

class Tile : public BehaviourOf<Tile> {
 public:
  static constexpr std::string_view kClassName = "Tile";

  // Every tap on a cell goes here: the power-ups install it and hand the cell to the hammer
  // when the hammer is selected. Unset, a tap does nothing.
  static inline std::function<void(Tile&)> powerUpTap;

  std::string defaultValue = "x";  // "x" wall, "[" or "]" a teleport end, "." other floor
  std::string currentValue = "x";  // "x", "." free floor, "-" a trick block, or a letter
  int x = 0;                       // row
  int y = 0;                       // column
  PictureRenderer* sr = nullptr;
  Color startColor;

  void Fields(FieldTable& t) override;
  void Awake() override;
  void Start() override;
  void OnTap() override;

  void SetColliderEnabled(bool on);
  bool colliderEnabled() const;
};

}  // namespace tolvar
