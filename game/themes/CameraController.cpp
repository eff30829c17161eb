/*
 * Turns camera style, follow mode and level state into camera priorities, target limits and framed
 * boxes. Awake subscribes to the level's state: a generated level gets its board framed and theme
 * changes listened to, a completed one gets the victory camera framed and raised. Start applies
 * the stored mode and the current style. LateUpdate hands the live rig's extra distance to the
 * fog.
 */
#include "game/themes/CameraController.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

#include <glm/geometric.hpp>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Prefs.h"
#include "engine/core/Trace.h"
#include "engine/render/Camera.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "game/themes/FogData.h"
#include "game/themes/ThemeManager.h"

namespace Halvik::Ostra {

namespace {
// Indexed by the mode's value, so the order must match the enum. Both functions below also count
// to a literal 4, which has to grow with the table.
constexpr const char* kFollowModeNames[] = {"Follow", "LightFollow", "LightFollow2", "Static"};
}  // namespace

const char* EnumName(CameraController::FollowMode mode) {
  const int i = static_cast<int>(mode);
  return i >= 0 && i < 4 ? kFollowModeNames[i] : "?";
}

// The match is exact, case included: "follow" gives nullopt.
std::optional<CameraController::FollowMode> ParseFollowMode(std::string_view name) {
  for (int i = 0; i < 4; ++i)
    if (name == kFollowModeNames[i]) return static_cast<CameraController::FollowMode>(i);
  return std::nullopt;
}

void CameraController::Awake() {
  _instance = this;
  // Without a level controller at this moment there is no subscription, and neither the board nor
  // the victory gets framed.
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChange(s); });
}

void CameraController::Start() {
  // Only the four modes are taken from the store; anything else is the default.
  const auto mode = static_cast<FollowMode>(Engine::Prefs::GetIntInRange(
      FOLLOW_MODE, static_cast<int>(FollowMode::LightFollow2), 0, static_cast<int>(std::size(kFollowModeNames)) - 1));
  _currentFollowMode = mode;
  SetCameraFollowMode(mode);
  // Made live first, so that a style without a camera of its own still leaves one active.
  SetCameraToActive(m_DefaultCamera.Get());
  if (ThemeManager* theme = ThemeManager::Instance())
    OnThemeChanged(VisualConfigType::Camera, static_cast<int>(theme->CurrentCameraStyle()));
}

void CameraController::LateUpdate() {
  // A rig framing a board too large for its offset stands further back; the
  // fog moves back with it, or a wide board is framed whole and seen through fog.
  const Engine::Camera* main = Engine::Camera::Main();
  const auto* brain = main ? main->GetComponent<Engine::CameraBrain>() : nullptr;
  const Engine::VirtualCamera* live = brain ? brain->ActiveVirtualCamera() : nullptr;
  // A framing scale of 1.5 on an offset of length 12 gives a push-back of 6.
  FogData::SetCameraPushBack(live ? (live->FramingScale() - 1.0f) * glm::length(live->followOffset) : 0.0f);
}

void CameraController::SetCameraFollowMode(FollowMode mode) {
  // Kept and stored before the target is looked at, so the choice survives a missing target.
  _currentFollowMode = mode;
  Engine::Prefs::SetInt(FOLLOW_MODE, static_cast<int>(mode));
  if (Engine::Trace::On()) {
    if (const char* name = EnumName(mode); name[0] != '?')
      Engine::Trace::Begin("follow_mode").Str("mode", name);
    else
      Engine::Trace::Begin("follow_mode").Int("mode", static_cast<int>(mode));
  }
  Utilities::FollowPlayerForCamera* target = m_PlayerFollowObject.Get();
  if (!target) return;
  float divisor = 0.0f;
  switch (mode) {
    case FollowMode::Follow:
      // Static may have switched the target off, so each following mode switches it on again.
      target->SetEnabled(true);
      target->EnableZLimitMovement(false, false);
      break;
    case FollowMode::LightFollow:
      target->SetEnabled(true);
      target->EnableZLimitMovement(true, false);
      divisor = 10.0f;
      break;
    case FollowMode::LightFollow2:
      target->SetEnabled(true);
      target->EnableZLimitMovement(true, true);
      divisor = 14.0f;
      break;
    case FollowMode::Static: {
      // Disabled so that following no longer overrides the parked z; x and y stay where the target
      // last was.
      target->SetEnabled(false);
      glm::vec3 p = target->GetTransform().Position();
      p.z = kStaticTargetZ;
      target->GetTransform().SetPosition(p);
      break;
    }
    default:
      return;
  }
  // Only the two light modes set a divisor. The upper limit grows with the board: with
  // m_CameraMovementZLimit.y at 6, 20 rows give 12 in LightFollow, and 14 rows give 6 in
  // LightFollow2. Without a level, rows is 0 and so is that limit.
  if (divisor > 0.0f) {
    LevelController* level = LevelController::Instance();
    const float rows = level ? static_cast<float>(level->RowLength()) : 0.0f;
    target->SetZLimit(m_CameraMovementZLimit.x, m_CameraMovementZLimit.y * rows / divisor, 0.0f, rows * 0.7f);
  }
}

void CameraController::SetCameraToActive(Engine::VirtualCamera* cam) {
  // Lowered before the new one is raised, so passing the camera that is already active leaves it
  // live. Null leaves none active.
  if (Engine::VirtualCamera* previous = _currentlyActiveCamera.Get()) previous->SetPriority(kInactivePriority);
  if (cam) cam->SetPriority(kLivePriority);
  _currentlyActiveCamera = cam;
}

void CameraController::OnThemeChanged(VisualConfigType type, int i) {
  if (type != VisualConfigType::Camera) return;
  // A style missing from the map changes nothing.
  if (const auto* cam = m_ThemeCameraMap.Find(static_cast<CameraStyle>(i))) SetCameraToActive(cam->Get());
}

void CameraController::OnLevelStateChange(LevelState state) {
  if (state == LevelState::LevelGenerated) {
    FrameBoard();
    if (ThemeManager* theme = ThemeManager::Instance())
      _themeChangedSub = theme->ThemeChanged.Subscribe([this](VisualConfigType t, int i) { OnThemeChanged(t, i); });
  } else if (state == LevelState::Completed) {
    // Comes before the priority rises, so the victory camera is already set on the player when it
    // takes over.
    FrameVictory();
    if (Engine::VirtualCamera* victory = m_VictoryCamera.Get()) victory->SetPriority(kVictoryPriority);
  }
}

void CameraController::FrameBoard() {
  LevelController* level = LevelController::Instance();
  if (!level) return;
  const PlayerController* player = PlayerController::Instance();
  // Inside out until a cell is taken in, which is how the check after the loops recognises an
  // empty board.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  constexpr float half = Blocks::Block::BLOCK_LENGTH * 0.5f;
  for (int c = 0; c < level->ColumnLength(); ++c)
    for (int r = 0; r < level->RowLength(); ++r) {
      // typeid compares the exact class: a block derived from ObstacleBlock is not skipped and
      // counts towards the frame.
      const Blocks::Block* block = level->GetBlockAt(c, r);
      // Plain walls frame the board; every other cell is played on or threatens it.
      if (!block || typeid(*block) == typeid(Blocks::ObstacleBlock)) continue;
      const glm::vec3 p = block->GetTransform().Position();
      lo = glm::min(lo, p - glm::vec3(half, 0.0f, half));
      hi = glm::max(hi, p + glm::vec3(half, 0.0f, half));
    }
  if (lo.x > hi.x) return;  // nothing to play on
  // From the cells' tops (where the player stands) to the top of its head.
  const float ground = player ? player->GetTransform().Position().y : hi.y;
  lo.y = std::min(lo.y, ground);
  hi.y = std::max(hi.y, ground) + m_FigureHeight;
  auto frame = [&](Engine::VirtualCamera* cam) {
    // The victory camera has its own box from FrameVictory, so it is left out even if it is also
    // the default or a style's camera.
    if (cam && cam != m_VictoryCamera.Get()) cam->SetFramedBox(lo, hi);
  };
  frame(m_DefaultCamera.Get());
  for (const auto& entry : m_ThemeCameraMap) frame(entry.second.Get());
}

void CameraController::FrameVictory() {
  Engine::VirtualCamera* victory = m_VictoryCamera.Get();
  const PlayerController* player = PlayerController::Instance();
  if (!victory || !player) return;
  Engine::Transform* t = &player->GetGameObject()->GetTransform();
  victory->SetFollow(t);
  victory->SetLookAt(t);
  constexpr float half = Blocks::Block::BLOCK_LENGTH * 0.5f;
  // The box is worked out from the position at this moment, so the player should have stopped.
  const glm::vec3 p = t->Position();
  victory->SetFramedBox(p - glm::vec3(half, 0.0f, half), p + glm::vec3(half, m_FigureHeight, half));
}

}  // namespace Halvik::Ostra
