/*
 * Counts a gem into the level's total when it starts and into the collected ones at pickup, both
 * through GemManager. A missing manager or level controller only skips that part.
 */
#include "game/gems/Gem.h"

#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "engine/particles/Particles.h"
#include "game/blocks/Block.h"
#include "game/flow/LevelController.h"
#include "game/gems/GemManager.h"

namespace Halvik::Ostra::Currency {

void Gem::Register() {
  Engine::Classes::Register("Gem", "", [](Engine::GameObject& o) { return o.AddComponent<Gem>(); });
}

void Gem::Start() {
  if (GemManager* m = GemManager::Instance()) m->SetTotalGemInLevel(m->TotalGemInLevel() + 1);
  // Without a controller there is no subscription. The model is looked up when the event fires,
  // not now.
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) {
      if (s == LevelState::Completed && m_GemMash) m_GemMash->SetActive(false);
    });
}

void Gem::GotCollected() {
  // Keeps a second pickup from being counted, traced or played again.
  if (_isCollected) return;
  if (Engine::Trace::On()) {
    // The gem lies on its block; the trace names the block's cell.
    Engine::Transform* parent = GetTransform().Parent();
    // A gem without a parent block is still traced, only without a cell.
    auto* block = parent ? parent->GetGameObject()->GetComponent<Blocks::Block>() : nullptr;
    auto line = Engine::Trace::Begin("gem_collected");
    if (block) line.Int("c", block->Position().x).Int("r", block->Position().y);
  }
  if (GemManager* m = GemManager::Instance()) m->GemCollected();
  _isCollected = true;
  if (m_GemsParticle) m_GemsParticle->Play();
  if (m_GemMash) m_GemMash->SetActive(false);
}

}  // namespace Halvik::Ostra::Currency
