#pragma once
// A walkable cell whose spikes rise and sink on their own clock: after
// m_StartDelay seconds (real time) each loop keeps them up m_ActiveInterval,
// lowers them in m_Duration, keeps them down m_HideInterval and raises them in
// m_Duration (scaled time). They are deadly from construction to the first
// descent and from the end of each rise to the next descent; a player on the
// cell when a rise completes, or crossing it while they are up, dies. After
// the level fails the loop in progress ends with the spikes up and no new one
// starts.
#include <string>

#include "engine/core/Event.h"
#include "engine/tween/Ease.h"
#include "game/blocks/PathBlock.h"
#include "game/flow/LevelState.h"

namespace Halvik::Ostra::Blocks {

class TimedSpikeBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "TimedSpikeBlock"; }
  static void Register();

  void Start() override;
  void PlayerIsPassingThrough(Direction movingDirection) override;
  bool IsDanger() const { return _isDanger; }

  Engine::Ref<Engine::GameObject> m_SpikeMesh;  // moved along its local height; set by the look
  float m_ActiveInterval = 1.0f;
  float m_HideInterval = 1.0f;
  float m_Duration = 0.2f;
  float m_HideYPos = -0.5f;
  float m_ActiveYPos = 0.0f;
  float m_StartDelay = 0.0f;
  Engine::Ease m_EaseTypeActive = Engine::Ease::OutBack;
  Engine::Ease m_EaseTypeHide = Engine::Ease::InQuad;
  std::string m_KillSfx;
  Engine::Ref<Engine::GameObject> m_KillVFX;  // played by switching it on; set by the look

 private:
  void Move();
  void KillCheck();

  bool _isDanger = true;
  bool _isDeactivate = false;
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::Blocks
