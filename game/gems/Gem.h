#pragma once
// One gem lying on a path block; the block collects it when the player passes.
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Halvik::Ostra::Currency {

class Gem : public Engine::Component {
 public:
  const char* TypeName() const override { return "Gem"; }
  static void Register();

  // The first call collects the gem; later ones do nothing.
  void GotCollected();
  bool IsCollected() const { return _isCollected; }

  Engine::Ref<Engine::GameObject> m_GemMash;  // the visible model

 private:
  bool _isCollected = false;
};

}  // namespace Halvik::Ostra::Currency
