#pragma once
// The low-poly humanoid the player (and later the enemies) wear: bones from
// the hips out, each carrying its visible parts, its ragdoll limb and, on the
// right hand, a knife. The root holds the rig, the animator with the
// humanoid's pose driver, and the ragdoll, set up as the last build step.
//
//   SkinnedMeshRig* rig = Humanoid::Build("Rig", &player->GetTransform());
//   AnimatorExtensions::SetParameter(rig->Anim(), AnimHashes::Attack, true, AnimatorParamType::Bool);
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Object.h"
#include "game/characters/HumanoidPoses.h"

namespace Halvik::Ostra {

class SkinnedMeshRig;

struct HumanoidLook {
  glm::vec4 shirt{0.96f, 0.48f, 0.36f, 1};
  glm::vec4 skin{0.98f, 0.84f, 0.70f, 1};
  glm::vec4 trousers{0.24f, 0.27f, 0.42f, 1};
  glm::vec4 shoes{0.18f, 0.16f, 0.20f, 1};
  bool knife = true;
};

class Humanoid {
 public:
  // Feet on y = -0.4 of the parent (the top of a board tile when the parent
  // stands on a block), facing +z, about 0.63 tall.
  static constexpr float kFeetY = -0.4f;
  static SkinnedMeshRig* Build(const std::string& name, Engine::Transform* parent, const HumanoidLook& look = {});
  // The bone's object under a humanoid's root, or none.
  static Engine::GameObject* Bone(const Engine::GameObject& root, HumanoidBone bone);
};

}  // namespace Halvik::Ostra
