#pragma once
// Procedural poses of the humanoid: idle breathing, the knife lunge while the
// player slides, and six dances. One pose driver reads the animator's
// parameters each frame and blends between them:
//
//   Attack  (bool)     lunge while true, back to idle when false
//   Dance   (int 0-5)  which dance DoDance starts
//   DoDance (trigger)  starts the dance named by Dance; it goes on until the
//                      character is reset
#include <array>

#include <glm/glm.hpp>

#include "engine/animation/Animation.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Halvik::Ostra {

enum class HumanoidBone {
  Hips,
  Spine,
  Head,
  UpperArmL,
  LowerArmL,
  UpperArmR,
  LowerArmR,
  UpperLegL,
  LowerLegL,
  UpperLegR,
  LowerLegR,
};
inline constexpr int kHumanoidBoneCount = 11;
inline constexpr int kDanceCount = 6;
const char* HumanoidBoneName(HumanoidBone b);

// A pose: each bone's local rotation from its rest pose (Euler degrees) and
// the hips' offset from their rest position.
struct HumanoidPose {
  std::array<glm::vec3, kHumanoidBoneCount> euler{};
  glm::vec3 hipsOffset{0.0f};
  glm::vec3& operator[](HumanoidBone b) { return euler[static_cast<size_t>(b)]; }
  const glm::vec3& operator[](HumanoidBone b) const { return euler[static_cast<size_t>(b)]; }
};

// The poses at t seconds into each.
HumanoidPose IdlePose(float t);
HumanoidPose AttackPose(float t);
HumanoidPose DancePose(int dance, float t);

class HumanoidPoseDriver : public Engine::PoseDriver {
 public:
  // Bones in HumanoidBone order; their local poses now are the rest pose.
  explicit HumanoidPoseDriver(const std::array<Engine::GameObject*, kHumanoidBoneCount>& bones);
  void Evaluate(Engine::Animator& animator, float dt) override;

  // -1 while not dancing.
  int CurrentDance() const { return dance_; }
  float AttackWeight() const { return attackWeight_; }
  float DanceWeight() const { return danceWeight_; }

  // The parameters the driver reads, declared on an animator.
  static void DeclareParameters(Engine::Animator& animator);

 private:
  // A pose's bone rotation kept with the angles it came from: most bones of
  // the idle and attack poses hold still, and their rotations are made again
  // only when their angles change.
  struct BoneRotation {
    glm::vec3 euler{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    bool made = false;
  };
  static glm::quat RotationOf(BoneRotation& kept, const glm::vec3& euler);
  std::array<std::array<BoneRotation, kHumanoidBoneCount>, 3> kept_;  // idle, attack, dance
  // A bone's blend of its three pose rotations, kept with what it came from.
  struct BoneBlend {
    glm::quat idle{1, 0, 0, 0}, attack{1, 0, 0, 0}, dance{1, 0, 0, 0};
    float attackWeight = 0.0f, danceWeight = 0.0f;
    glm::quat blended{1, 0, 0, 0};
    bool made = false;
  };
  std::array<BoneBlend, kHumanoidBoneCount> blends_;

  std::array<Engine::Ref<Engine::GameObject>, kHumanoidBoneCount> bones_;
  std::array<glm::quat, kHumanoidBoneCount> restRotation_;
  glm::vec3 restHips_{0.0f};
  float time_ = 0.0f;
  float danceTime_ = 0.0f;
  float attackWeight_ = 0.0f;
  float danceWeight_ = 0.0f;
  int dance_ = -1;
};

}  // namespace Halvik::Ostra
