#pragma once
// Chooses the live virtual camera and drives the camera target. Each camera
// style of the theme has its camera (priority 100 when live, 0 otherwise), the
// default camera stands in for a style without one, and the victory camera
// (150) takes over when the level is completed. The follow mode is stored
// under "fm_" and applied on the first frame.
//
// Scene order: created after the level controller (it subscribes through
// LevelController::Instance at creation) so that its first frame sees the
// built board's row count.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "framework/utilities/SerializedPairDictionary.h"
#include "game/flow/LevelState.h"
#include "game/themes/FollowPlayerForCamera.h"
#include "game/themes/ThemeStyles.h"

namespace Halvik::Ostra {

class CameraController : public Engine::Component {
 public:
  enum class FollowMode : int { Follow = 0, LightFollow = 1, LightFollow2 = 2, Static = 3 };
  class ThemeCameraMap : public Pavo::Utilities::SerializedPairDictionary<CameraStyle, Engine::Ref<Engine::VirtualCamera>> {};

  static constexpr const char* FOLLOW_MODE = "fm_";
  static constexpr int kInactivePriority = 0, kLivePriority = 100, kVictoryPriority = 150;
  // Where the Static mode parks the camera target.
  static constexpr float kStaticTargetZ = 2.0f;

  const char* TypeName() const override { return "CameraController"; }
  static CameraController* Instance() { return _instance.Get(); }

  Engine::Ref<Utilities::FollowPlayerForCamera> m_PlayerFollowObject;
  // x: the target's lowest z; y: its highest z on a board of the mode's divisor rows.
  glm::vec2 m_CameraMovementZLimit{2.0f, 6.0f};
  Engine::Ref<Engine::VirtualCamera> m_VictoryCamera;
  ThemeCameraMap m_ThemeCameraMap;
  Engine::Ref<Engine::VirtualCamera> m_DefaultCamera;
  // The player's height above the cell it stands on, for framing.
  float m_FigureHeight = 0.9f;

  FollowMode CurrentFollowMode() const { return _currentFollowMode; }
  void SetCurrentFollowMode(FollowMode mode) { SetCameraFollowMode(mode); }
  Engine::VirtualCamera* CurrentlyActiveCamera() const { return _currentlyActiveCamera.Get(); }
  // Stores the mode; a value outside the four modes changes nothing else.
  void SetCameraFollowMode(FollowMode mode);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void SetCameraToActive(Engine::VirtualCamera* cam);
  void OnThemeChanged(VisualConfigType type, int i);
  void OnLevelStateChange(LevelState state);
  // Every camera of play keeps the board's playable cells (and the player
  // standing on any of them) in its frame, however wide or long the board.
  void FrameBoard();
  // The victory camera films the player where it stopped, whatever the follow
  // mode did with the camera target.
  void FrameVictory();

  FollowMode _currentFollowMode = FollowMode::LightFollow2;
  Engine::Ref<Engine::VirtualCamera> _currentlyActiveCamera;
  Engine::Subscription _levelStateSub;
  Engine::Subscription _themeChangedSub;
  static inline Engine::Ref<CameraController> _instance;
};

// "Follow", "LightFollow", "LightFollow2", "Static"; "?" outside them.
const char* EnumName(CameraController::FollowMode mode);
std::optional<CameraController::FollowMode> ParseFollowMode(std::string_view name);

}  // namespace Halvik::Ostra
