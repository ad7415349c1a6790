#include "presentation/camera_scaler.h"

#include <algorithm>

#include "platform/scene.h"

namespace tolvar {

void CameraScaler::Fields(FieldTable& t) {
  t("maintainWidth", maintainWidth);
  t("adaptPosition", adaptPosition);
  t("defaultWidth", defaultWidth);
  t("defaultHeight", defaultHeight);
  t("CameraPos", CameraPos);
}

void CameraScaler::Start() {
  Camera& camera = scene().camera;
  CameraPos = camera.position;
  defaultWidth = 2.8125f;  // 5 × 9 ÷ 16
  defaultHeight = 5;
  if (maintainWidth) {
    // Tall screens grow the height so the whole width stays; wide ones (tablets) stop at 4.2.
    camera.orthographicSize = std::max(4.2f, defaultWidth / camera.aspect);
    camera.position.y = CameraPos.y + (defaultHeight - camera.orthographicSize) * float(adaptPosition);
  } else {
    camera.position.x = CameraPos.x + (defaultWidth - camera.orthographicSize * camera.aspect) * float(adaptPosition);
  }
}

}  // namespace tolvar
