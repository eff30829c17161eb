#pragma once
// The walkable cell. It may carry an enemy, which makes it impassable while the
// enemy lives, and a gem, collected when the player passes.
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/render/MeshRenderer.h"
#include "game/blocks/Block.h"

namespace Halvik::Ostra {
class EnemyBase;
namespace Currency {
class Gem;
}
}  // namespace Halvik::Ostra

namespace Halvik::Ostra::Blocks {

class PathBlock : public Block {
 public:
  PathBlock() = default;
  const char* TypeName() const override { return "PathBlock"; }
  static void Register();

  bool CanPassThrough(Direction movingDirection) override;
  void PlayerCollided(Direction movingDirection) override;
  void PlayerIsPassingThrough(Direction movingDirection) override;
  virtual bool CanHaveGem() const { return true; }
  // CanHaveGem for the blocks of a class known by its registered name (false
  // for a class that is no path block): the loader asks before any block exists.
  static bool ClassCanHaveGem(std::string_view className);

  bool HasEnemy() const;
  EnemyBase* EnemyOnBlock() const;
  // Keeps the gem (a child of this block) and moves it to the gem offset.
  void SetGem(Currency::Gem* gem);
  Currency::Gem* GetGem() const;
  const glm::vec3& GemPositionOffset() const { return m_GemPositionOffset; }
  bool IsAffectedByColour() const { return m_IsAffectedByColour; }

  // The renderer whose material turns to the passed one; set by the template's look.
  Engine::Ref<Engine::MeshRenderer> m_PathBlockMeshRenderer;

 protected:
  void SetEnemyOnBlock(EnemyBase* enemy);

  glm::vec3 m_GemPositionOffset{0.0f, 0.5f, 0.0f};
  bool m_IsAffectedByColour = false;

 private:
  Engine::Ref<EnemyBase> _enemyOnBlock;
  Engine::Ref<Currency::Gem> _gem;
};

}  // namespace Halvik::Ostra::Blocks
