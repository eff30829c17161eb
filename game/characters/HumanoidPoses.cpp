/*
 * Computes the humanoid's poses from time alone and blends them onto its bones. Each pose function
 * fills a HumanoidPose with angles relative to the rest pose; bones it leaves out stay at zero,
 * which is rest. Every frame Evaluate reads the animator's parameters, moves the attack and dance
 * weights towards their targets, and mixes idle with the lunge and then that result with the
 * dance. Rotations and blends are cached per bone, and are worked out again only when their inputs
 * change.
 */
#include "game/characters/HumanoidPoses.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "game/flow/AnimHashes.h"

namespace Halvik::Ostra {

namespace {

using B = HumanoidBone;
using ::Ostra::Constants::AnimHashes;

// Bone angles: for a limb hanging down, +x swings it back and -x forward, +z
// swings it to the right (+x side) and -z to the left; for the spine and the
// head, +x leans forward and +z leans left.
constexpr float kTau = 6.2831853f;
constexpr float kBeat = kTau * 2.0f;  // two beats a second

// At the default rate a full cycle takes half a second; kBeat * 0.5f gives one cycle a second.
float Wave(float t, float rate = kBeat, float phase = 0.0f) { return std::sin(t * rate + phase); }

// Arms hang slightly away from the body at rest.
void RelaxedArms(HumanoidPose& p) {
  // The z angles of left and right are mirrored, since -z swings a limb to the left and +z to the
  // right.
  p[B::UpperArmL] = {0, 0, -8};
  p[B::UpperArmR] = {0, 0, 8};
  p[B::LowerArmL] = {-12, 0, 0};
  p[B::LowerArmR] = {-12, 0, 0};
}

// Hands up, swaying overhead; the hips sway with them.
HumanoidPose ArmsUpSway(float t) {
  HumanoidPose p;
  const float s = Wave(t, kBeat * 0.5f);
  // The arms swing between 120 and 170 degrees from hanging, twice a second, while the sway takes
  // a full second.
  p[B::UpperArmL] = {0, 0, -145 - 25 * Wave(t)};
  p[B::UpperArmR] = {0, 0, 145 + 25 * Wave(t)};
  p[B::LowerArmL] = {0, 0, -35 * s};
  p[B::LowerArmR] = {0, 0, -35 * s};
  p[B::Spine] = {0, 0, 10 * s};
  p[B::Head] = {0, 0, -8 * s};
  p[B::Hips] = {0, 0, -6 * s};
  // Cancels the hips' tilt of -6, so the legs stay upright while the body sways.
  p[B::UpperLegL] = {0, 0, 6 * s};
  p[B::UpperLegR] = {0, 0, 6 * s};
  p.hipsOffset = {0.02f * s, 0, 0};
  return p;
}

// Jumps on the beat, knees bending on landing, fists pumping the air.
HumanoidPose Hop(float t) {
  HumanoidPose p;
  // The absolute value turns one wave a second into two hops. At 0 the body is on the ground in
  // full crouch with the hips at -0.03; at 1 it is at the top, at +0.06.
  const float air = std::abs(Wave(t, kBeat * 0.5f));
  const float crouch = 1.0f - air;
  p.hipsOffset = {0, 0.06f * air - 0.03f * crouch, 0};
  p[B::UpperLegL] = {-40 * crouch, 0, -4};
  p[B::UpperLegR] = {-40 * crouch, 0, 4};
  p[B::LowerLegL] = {70 * crouch, 0, 0};
  p[B::LowerLegR] = {70 * crouch, 0, 0};
  p[B::Spine] = {15 * crouch, 0, 0};
  p[B::UpperArmL] = {-60 - 90 * air, 0, -25};
  p[B::UpperArmR] = {-60 - 90 * air, 0, 25};
  p[B::LowerArmL] = {-60 * crouch, 0, 0};
  p[B::LowerArmR] = {-60 * crouch, 0, 0};
  p[B::Head] = {-10 * air, 0, 0};
  return p;
}

// A pirouette on one leg, arms out.
HumanoidPose Spin(float t) {
  HumanoidPose p;
  // One turn a second, wrapped to stay below 360 degrees: t = 2.25 gives 90.
  p[B::Hips] = {0, std::fmod(t * 360.0f, 360.0f), 0};
  p[B::UpperArmL] = {0, 0, -95};
  p[B::UpperArmR] = {0, 0, 95};
  p[B::LowerArmL] = {0, 0, -25};
  p[B::LowerArmR] = {0, 0, 25};
  p[B::UpperLegR] = {-45, 0, 10};
  p[B::LowerLegR] = {85, 0, 0};
  p[B::Spine] = {0, 0, 4 * Wave(t)};
  p[B::Head] = {-10, 0, 0};
  p.hipsOffset = {0, 0.01f * Wave(t, kBeat * 2.0f), 0};
  return p;
}

// The disco point: the right hand up to one side, then down to the other, the
// left hand on the hip.
HumanoidPose DiscoPoint(float t) {
  HumanoidPose p;
  // Flips every half second: t = 0.7 gives floor(1.4) = 1, so the arm points down.
  const bool up = static_cast<int>(std::floor(t * 2.0f)) % 2 == 0;
  const float s = Wave(t, kBeat * 0.5f);
  p[B::UpperArmR] = up ? glm::vec3{-30, 0, 150} : glm::vec3{-30, 0, -20};
  p[B::LowerArmR] = {0, 0, 0};
  p[B::UpperArmL] = {-10, 0, -45};
  p[B::LowerArmL] = {-10, 0, 100};
  p[B::Spine] = {0, up ? -12.0f : 12.0f, up ? -8.0f : 8.0f};
  p[B::Head] = {up ? -20.0f : 15.0f, 0, 0};
  p[B::Hips] = {0, 0, 8 * s};
  // Clamping s and -s at zero bends one knee at a time, the left while s is positive and the right
  // while it is negative.
  p[B::UpperLegL] = {-20 * std::max(0.0f, s), 0, -8 * s};
  p[B::LowerLegL] = {35 * std::max(0.0f, s), 0, 0};
  p[B::UpperLegR] = {-20 * std::max(0.0f, -s), 0, -8 * s};
  p[B::LowerLegR] = {35 * std::max(0.0f, -s), 0, 0};
  p.hipsOffset = {0.025f * s, 0, 0};
  return p;
}

// The robot: stiff right angles that snap four times a second.
HumanoidPose Robot(float t) {
  HumanoidPose p;
  // Counts quarter seconds from 0 to 3: t = 0.6 gives step 2, with the head at -45, the torso at
  // -20 and the right arm raised. No values are eased in between, which makes the snap.
  const int step = static_cast<int>(std::floor(t * 4.0f)) % 4;
  static constexpr float kHead[4] = {45, 0, -45, 0};
  static constexpr float kTorso[4] = {20, 0, -20, 0};
  const bool leftUp = step < 2;
  p[B::Head] = {0, kHead[step], 0};
  p[B::Spine] = {0, kTorso[step], 0};
  p[B::UpperArmL] = {leftUp ? -90.0f : 0.0f, 0, -10};
  p[B::LowerArmL] = {leftUp ? 0.0f : -90.0f, 0, 0};
  p[B::UpperArmR] = {leftUp ? 0.0f : -90.0f, 0, 10};
  p[B::LowerArmR] = {leftUp ? -90.0f : 0.0f, 0, 0};
  p[B::UpperLegL] = {step == 1 ? -30.0f : 0.0f, 0, 0};
  p[B::LowerLegL] = {step == 1 ? 30.0f : 0.0f, 0, 0};
  p[B::UpperLegR] = {step == 3 ? -30.0f : 0.0f, 0, 0};
  p[B::LowerLegR] = {step == 3 ? 30.0f : 0.0f, 0, 0};
  return p;
}

// The chicken: a bouncing squat, elbows flapping.
HumanoidPose Chicken(float t) {
  HumanoidPose p;
  const float bounce = 0.5f + 0.5f * Wave(t, kBeat);
  // Six flaps a second against two bounces.
  const float flap = std::abs(Wave(t, kBeat * 1.5f));
  p.hipsOffset = {0, -0.05f - 0.03f * bounce, 0};
  p[B::UpperLegL] = {-60 - 20 * bounce, 0, -15};
  p[B::UpperLegR] = {-60 - 20 * bounce, 0, 15};
  p[B::LowerLegL] = {95 + 30 * bounce, 0, 0};
  p[B::LowerLegR] = {95 + 30 * bounce, 0, 0};
  p[B::Spine] = {25, 0, 0};
  p[B::Head] = {-25 + 15 * Wave(t, kBeat * 2.0f), 0, 0};
  p[B::UpperArmL] = {20, 0, -20 - 50 * flap};
  p[B::UpperArmR] = {20, 0, 20 + 50 * flap};
  p[B::LowerArmL] = {-140, 0, 0};
  p[B::LowerArmR] = {-140, 0, 0};
  return p;
}

float Approach(float value, float target, float step) {
  return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

}  // namespace

const char* HumanoidBoneName(HumanoidBone b) {
  // Must follow the order of HumanoidBone and match the names given in Humanoid::Build, because
  // Humanoid::Bone searches by them.
  static constexpr const char* kNames[kHumanoidBoneCount] = {
      "Hips",       "Spine",      "Head",       "UpperArm.L", "LowerArm.L", "UpperArm.R",
      "LowerArm.R", "UpperLeg.L", "LowerLeg.L", "UpperLeg.R", "LowerLeg.R"};
  const int i = static_cast<int>(b);
  return i >= 0 && i < kHumanoidBoneCount ? kNames[i] : "?";
}

HumanoidPose IdlePose(float t) {
  HumanoidPose p;
  RelaxedArms(p);
  const float breath = Wave(t, kTau * 0.35f);
  p[B::Spine] = {2.0f + 2.5f * breath, 0, 0};
  p[B::Head] = {-1.5f * breath, 0, 0};
  // Added to the relaxed 8 degrees, so the arms drift between 6 and 10 as the chest moves.
  p[B::UpperArmL].z -= 2.0f * breath;
  p[B::UpperArmR].z += 2.0f * breath;
  p.hipsOffset = {0, 0.003f * breath, 0};
  return p;
}

HumanoidPose AttackPose(float t) {
  HumanoidPose p;
  // A tremor of 2 degrees, six times a second, in the otherwise still lunge.
  const float shake = 2.0f * Wave(t, kTau * 6.0f);
  p[B::Spine] = {22, -12, 0};
  p[B::Head] = {-18, 10, 0};
  p[B::UpperArmR] = {-85 + shake, 0, 12};
  p[B::LowerArmR] = {-8, 0, 0};
  p[B::UpperArmL] = {45, 0, -18};
  p[B::LowerArmL] = {-35, 0, 0};
  p[B::UpperLegL] = {-40, 0, -4};
  p[B::LowerLegL] = {35, 0, 0};
  p[B::UpperLegR] = {30, 0, 4};
  p[B::LowerLegR] = {45, 0, 0};
  p.hipsOffset = {0, -0.025f, 0};
  return p;
}

HumanoidPose DancePose(int dance, float t) {
  // Numbers out of range fall to the nearest dance: -1 plays the first and 9 the last.
  switch (std::clamp(dance, 0, kDanceCount - 1)) {
    case 0: return ArmsUpSway(t);
    case 1: return Hop(t);
    case 2: return Spin(t);
    case 3: return DiscoPoint(t);
    case 4: return Robot(t);
    default: return Chicken(t);
  }
}

// A missing bone gets an identity rest rotation, and Evaluate skips it.
HumanoidPoseDriver::HumanoidPoseDriver(const std::array<Engine::GameObject*, kHumanoidBoneCount>& bones) {
  for (size_t i = 0; i < bones.size(); ++i) {
    bones_[i] = bones[i];
    restRotation_[i] = bones[i] ? bones[i]->GetTransform().LocalRotation() : glm::quat(1, 0, 0, 0);
  }
  if (bones[0]) restHips_ = bones[0]->GetTransform().LocalPosition();
}

void HumanoidPoseDriver::DeclareParameters(Engine::Animator& animator) {
  animator.AddParameter("Attack", Engine::AnimatorParameterType::Bool);
  animator.AddParameter("DoDance", Engine::AnimatorParameterType::Trigger);
  animator.AddParameter("Dance", Engine::AnimatorParameterType::Int);
}

glm::quat HumanoidPoseDriver::RotationOf(BoneRotation& kept, const glm::vec3& euler) {
  // The bytes must match exactly; 0.0 and -0.0 count as different, which costs only a needless
  // conversion. The made flag forces the first one.
  if (!kept.made || std::memcmp(&kept.euler, &euler, sizeof euler) != 0) {
    kept.euler = euler;
    kept.rotation = Engine::EulerToQuat(euler);
    kept.made = true;
  }
  return kept.rotation;
}

void HumanoidPoseDriver::Evaluate(Engine::Animator& animator, float dt) {
  time_ += dt;
  // A new trigger restarts the dance from its beginning, even the same one, but leaves
  // danceWeight_ alone, so a switch between dances does not fade through idle.
  if (animator.ConsumeTrigger(AnimHashes::DoDance)) {
    dance_ = std::clamp(animator.GetInteger(AnimHashes::Dance), 0, kDanceCount - 1);
    danceTime_ = 0.0f;
  }
  if (dance_ >= 0) danceTime_ += dt;
  // The lunge snaps in (a slide lasts a few frames) and eases out.
  const bool attack = animator.GetBool(AnimHashes::Attack);
  // The weight takes 1/20 = 0.05 s to rise fully and 1/6, about 0.17 s, to fall.
  attackWeight_ = Approach(attackWeight_, attack ? 1.0f : 0.0f, dt * (attack ? 20.0f : 6.0f));
  danceWeight_ = Approach(danceWeight_, dance_ >= 0 ? 1.0f : 0.0f, dt * 5.0f);

  const HumanoidPose idle = IdlePose(time_);
  const HumanoidPose lunge = AttackPose(time_);
  // Before the first dance idle stands in, so the blends below always have a valid third input.
  const HumanoidPose dancing = dance_ >= 0 ? DancePose(dance_, danceTime_) : idle;
  for (size_t i = 0; i < bones_.size(); ++i) {
    Engine::GameObject* bone = bones_[i].Get();
    if (!bone) continue;
    const glm::quat a = RotationOf(kept_[0][i], idle.euler[i]);
    const glm::quat b = RotationOf(kept_[1][i], lunge.euler[i]);
    const glm::quat c = dance_ >= 0 ? RotationOf(kept_[2][i], dancing.euler[i]) : a;
    BoneBlend& blend = blends_[i];
    const BoneBlend now{a, b, c, attackWeight_, danceWeight_, blend.blended, true};
    // The inputs lie before the result, compared as bytes.
    constexpr size_t kInputs = offsetof(BoneBlend, blended);
    // The made flag is needed because a fresh entry's default inputs could equal the current ones.
    if (!blend.made || std::memcmp(&now, &blend, kInputs) != 0) {
      blend = now;
      // The dance is blended last, so at full dance weight it hides the lunge entirely.
      blend.blended = glm::slerp(glm::slerp(a, b, attackWeight_), c, danceWeight_);
    }
    // The pose turns the bone within its rest orientation, so zero angles give back the rest pose.
    bone->GetTransform().SetLocalRotation(restRotation_[i] * blend.blended);
  }
  if (Engine::GameObject* hips = bones_[0].Get()) {
    // Mixed in the same order as the rotations, so the offset and the angles stay in step. The
    // hips are the one bone that also moves.
    const glm::vec3 offset = glm::mix(glm::mix(idle.hipsOffset, lunge.hipsOffset, attackWeight_), dancing.hipsOffset, danceWeight_);
    hips->GetTransform().SetLocalPosition(restHips_ + offset);
  }
}

}  // namespace Halvik::Ostra
