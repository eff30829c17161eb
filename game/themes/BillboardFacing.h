#pragma once
// Keeps its object turned like the main camera, so a flat sprite stays
// parallel to the screen. Runs after every frame's updates.
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {
class Camera;
}

namespace Halvik::Utilities {

class BillboardFacing : public Engine::Component {
 public:
  const char* TypeName() const override { return "BillboardFacing"; }
  void Start() override;
  void LateUpdate() override;

 private:
  Engine::Ref<Engine::Camera> _mainCam;
};

}  // namespace Halvik::Utilities
