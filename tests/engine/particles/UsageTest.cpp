// The module's documented example (the Usage block atop
// engine/particles/Particles.h), word for word, and what it must do.
#include "engine/particles/Particles.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class ParticlesUsageTest : public TestSupport::EngineTest {};

TEST_F(ParticlesUsageTest, DocumentedExample) {
  GameObject* obj = GameObject::Create("Sparks");
  auto* fx = obj->AddComponent<Engine::ParticleSystem>();
  fx->Settings().bursts = {{0.0f, 30}};
  fx->Settings().lifetime = {0.6f, 1.0f};
  fx->Play();
  Runtime::Frame(1.0 / 60.0);  // the burst is out: 30 particles
  EXPECT_EQ(fx->ParticleCount(), 30u);
  for (const Particle& p : fx->Particles()) {
    EXPECT_GE(p.lifetime, 0.6f);
    EXPECT_LE(p.lifetime, 1.0f);
  }
  Frames(30);  // half a second: none has outlived 0.6 s yet
  EXPECT_EQ(fx->ParticleCount(), 30u);
  Frames(31);  // past a second: every one is over
  EXPECT_EQ(fx->ParticleCount(), 0u);
}

}  // namespace
