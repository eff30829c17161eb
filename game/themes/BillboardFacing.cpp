/*
 * Copies the main camera's rotation after the updates, looking the camera up again whenever the
 * held reference is empty.
 */
#include "game/themes/BillboardFacing.h"

#include "engine/render/Camera.h"

namespace Halvik::Utilities {

void BillboardFacing::Start() { _mainCam = Engine::Camera::Main(); }

void BillboardFacing::LateUpdate() {
  if (!_mainCam) _mainCam = Engine::Camera::Main();
  if (Engine::Camera* cam = _mainCam.Get()) GetTransform().SetRotation(cam->GetTransform().Rotation());
}

}  // namespace Halvik::Utilities
