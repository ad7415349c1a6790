#include "board/tile.h"

namespace tolvar {

void Tile::Fields(FieldTable& t) {
  t("defaultValue", defaultValue);
  t("currentValue", currentValue);
  t("x", x);
  t("y", y);
  t("startColor", startColor);
}

// The board colours the picture right after creating the cell, so it is needed before Start.
void Tile::Awake() { sr = gameObject().Get<PictureRenderer>(); }

void Tile::Start() {
  if (sr) startColor = sr->color;
}

void Tile::OnTap() {
  if (powerUpTap) powerUpTap(*this);
}

void Tile::SetColliderEnabled(bool on) {
  if (auto* box = gameObject().Get<BoxCollider2D>()) box->enabled = on;
}

bool Tile::colliderEnabled() const {
  auto* box = gameObject().Get<BoxCollider2D>();
  return box && box->enabled;
}

}  // namespace tolvar
