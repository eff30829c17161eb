#pragma once
// A walkable cell whose spike pops up m_Delay seconds (real time) after the
// player crosses it and stays out for m_SpikeTimeOut seconds (real time). A
// player still on the cell when it pops, or crossing it while it is out (its
// 0.1 s pop and retraction included), dies by an upward blow.
#include <string>

#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Blocks {

class ProximitySpikeBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "ProximitySpikeBlock"; }
  static void Register();

  void Start() override;
  void PlayerIsPassingThrough(Direction movingDirection) override;
  bool IsSpikeOut() const { return _isSpikeOut; }

  float m_Delay = 0.3f;
  float m_SpikeTimeOut = 0.6f;
  Engine::Ref<Engine::GameObject> m_Spike;  // moved along its local height; set by the look
  std::string m_KillSFX;

 private:
  void PopUp();
  void Retract();
  void Kill();

  bool _isSpikeOut = false;
  float _tempY = 0.0f;
};

}  // namespace Halvik::Ostra::Blocks
