#pragma once
// The component on a character model that hands out its animator and its
// ragdoll; the player reaches both only through its rig.
#include "engine/animation/Animation.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/characters/HumanoidPoses.h"
#include "game/characters/Ragdoll.h"

namespace Halvik::Ostra {

class SkinnedMeshRig : public Engine::Component {
 public:
  const char* TypeName() const override { return "SkinnedMeshRig"; }

  // Set on the template.
  Engine::Ref<Engine::Animator> m_Anim;
  Engine::Ref<Utilities::Ragdoll> m_Ragdoll;
  Engine::Ref<Engine::GameObject> m_RightHandHolder;  // where the knife sits
  HumanoidPoseDriver* m_Poses = nullptr;               // owned by m_Anim, on the same object

  Engine::Animator* Anim() const { return m_Anim.Get(); }
  Utilities::Ragdoll* Ragdoll() const { return m_Ragdoll.Get(); }
};

}  // namespace Halvik::Ostra
