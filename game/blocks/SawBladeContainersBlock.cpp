/*
 * Prepares the track cell that starts with the blade and launches it. Init turns the holder and
 * the line to the facing; the first frame picks the line piece, starts the spin and makes the
 * first move. After that the track cells pass the holder among themselves through OnSawBladeReach,
 * and this cell acts as one more link.
 */
#include "game/blocks/SawBladeContainersBlock.h"

#include "engine/core/Templates.h"
#include "engine/tween/Tween.h"
#include "game/blocks/SawBlade.h"
#include "game/flow/TemplateFields.h"
#include "game/flow/Utility.h"

namespace Halvik::Ostra::Blocks {

void SawBladeContainersBlock::Register() {
  auto& cls = Engine::Classes::Register("SawBladeContainersBlock", "SawBladePathBlock", [](Engine::GameObject& o) {
    return o.AddComponent<SawBladeContainersBlock>();
  });
  cls.fields.Add(Field("m_BladeRotation", &SawBladeContainersBlock::m_BladeRotation));
  // The blade's own field, reached through the container that carries it.
  cls.fields.Add({"m_KillSFX", Engine::FieldType::String,
                  [](Engine::Component& c, const nlohmann::json& v) {
                    // The value's type is checked before the blade is looked up, so the check runs
                    // even when there is no blade to receive the sound.
                    FieldsDetail::Require(Engine::FieldType::String, v);
                    if (Engine::GameObject* blade = static_cast<SawBladeContainersBlock&>(c).m_SawBlade.Get())
                      if (auto* saw = blade->GetComponent<Utilities::SawBlade>()) saw->m_KillSFX = v.get<std::string>();
                  },
                  [](const Engine::Component& c) {
                    Engine::GameObject* blade = static_cast<const SawBladeContainersBlock&>(c).m_SawBlade.Get();
                    auto* saw = blade ? blade->GetComponent<Utilities::SawBlade>() : nullptr;
                    return nlohmann::json(saw ? saw->m_KillSFX : "");
                  }});
}

void SawBladeContainersBlock::Init(int c, int r, Direction facingDirection) {
  SawBladePathBlock::Init(c, r, facingDirection);
  m_FaceDirection = facingDirection;
  const glm::vec3 turn = Utilities::Utility::GetRotationBasedOnDirection(facingDirection);
  // Moves along the track shift the holder without turning it, so it keeps this rotation on the
  // way back too.
  if (Engine::GameObject* holder = m_SawBladeHolder.Get()) holder->GetTransform().SetEulerAngles(turn);
  if (Engine::GameObject* line = m_SawBladeLineTransform.Get()) line->GetTransform().SetEulerAngles(turn);
}

void SawBladeContainersBlock::FirstFrameSetUp() {
  ChooseLinePiece();
  // Incremental loops each start from the angle the last one reached, and the linear ease keeps
  // the speed even across the joins. The default (360, 0, 0) over ROTATE_DURATION gives one full
  // turn per second.
  if (Engine::GameObject* blade = m_SawBlade.Get())
    Engine::Tweens::LocalRotate(blade->GetTransform(), m_BladeRotation, ROTATE_DURATION, Engine::RotateMode::Add)
        .SetEase(Engine::Ease::Linear)
        .SetLoops(-1, Engine::LoopType::Incremental);
  // MoveToNext takes the blade from this member and returns without moving when it is empty, so it
  // must be set first.
  _sawBladeHolder = m_SawBladeHolder;
  MoveToNext(GetConnectedBlock(m_FaceDirection), m_FaceDirection, 0.0f);
}

}  // namespace Halvik::Ostra::Blocks
