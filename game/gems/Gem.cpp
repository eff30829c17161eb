#include "game/gems/Gem.h"

#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "game/blocks/Block.h"

namespace Halvik::Ostra::Currency {

void Gem::Register() {
  Engine::Classes::Register("Gem", "", [](Engine::GameObject& o) { return o.AddComponent<Gem>(); });
}

void Gem::GotCollected() {
  if (_isCollected) return;
  _isCollected = true;
  if (Engine::Trace::On()) {
    // The gem lies on its block; the trace names the block's cell.
    Engine::Transform* parent = transform().Parent();
    auto* block = parent ? parent->gameObject()->GetComponent<Blocks::Block>() : nullptr;
    auto line = Engine::Trace::Begin("gem_collected");
    if (block) line.Int("c", block->Position().x).Int("r", block->Position().y);
  }
  if (m_GemMash) m_GemMash->SetActive(false);
}

}  // namespace Halvik::Ostra::Currency
