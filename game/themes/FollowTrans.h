#pragma once
// Eases its object towards another object plus an offset, every frame or
// after every frame's updates; the height is followed only when asked.
#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Halvik::Ostra::Utilities {

class FollowTrans : public Engine::Component {
 public:
  enum class UpdateTime { EveryFrame = 0, AfterUpdates = 1 };
  const char* TypeName() const override { return "FollowTrans"; }

  Engine::Ref<Engine::GameObject> m_ObjectToFollow;
  glm::vec3 m_Offset{0.0f};
  bool m_KeepYOffset = false;  // follow the height too
  float m_Speed = 5.0f;        // per second
  UpdateTime m_UpdateTime = UpdateTime::EveryFrame;

  // Sets both and switches this component on.
  void SetFollowObject(Engine::GameObject* followObject, const glm::vec3& offset);
  // The offset becomes the present distance to the followed object.
  void KeepCurrentOffset();
  void UpdateTransform(float dt);

  void Update() override;
  void LateUpdate() override;

 private:
  glm::vec3 _temp{0.0f};
};

}  // namespace Halvik::Ostra::Utilities
