#pragma once
// A wall with a hammer on it that strikes the neighbouring cell in its facing
// on a fixed cycle: wait m_Interval, swing down in m_AttackSpeed, lie for
// m_DelayOnSmashed, swing back up in m_AttackSpeed. A player on the struck
// cell or sliding over it while the hammer strikes or lies there is killed:
// thrown straight down by the strike, back the way it came by the lying hammer.
//
// Danger windows from the cycle's start (I, T, D as above): striking from I to
// I + T; lying from I + T to I + T + D + 0.2 T (the hammer counts as down for
// the first fifth of the upswing, on real time); safe otherwise.
#include <string>

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/blocks/ObstacleBlock.h"

namespace Halvik::Ostra::Blocks {

class HammerBlock : public ObstacleBlock {
 public:
  const char* TypeName() const override { return "HammerBlock"; }
  static void Register();

  void Init(int c, int r, Direction facingDirection) override;
  void Start() override;

  bool IsSmashing() const { return _isSmashing; }
  bool IsDown() const { return _isDown; }
  Block* BlockToHit() const { return _BlockToHit.Get(); }

  float m_Interval = 1.0f;
  float m_AttackSpeed = 0.2f;
  float m_DelayOnSmashed = 0.5f;
  Engine::Ref<Engine::GameObject> m_Hammer;        // rotates when striking; set by the look
  Engine::Ref<Engine::GameObject> m_HammerHolder;  // the mount, turned to the facing; set by the look
  std::string m_SwingSFX;
  std::string m_HitPlayerSFX;

 private:
  void Smash();
  void KillCheck();

  Engine::Ref<Block> _BlockToHit;
  bool _isSmashing = false;
  bool _isDown = false;
  Engine::Subscription _passingSub;
  Engine::Sequence _cycle;
};

}  // namespace Halvik::Ostra::Blocks
