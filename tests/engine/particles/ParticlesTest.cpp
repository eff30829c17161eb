/*
 * Checks what a ParticleSystem emits, how its particles move, age and die, and what it hands over
 * for drawing. The tests build systems, change their Settings() and drive them in one of two ways:
 * Frames() goes through the engine's frame loop, while Run() calls Simulate() directly in steps of
 * 1/60 s. Emission comes either from playing, which follows bursts and rate over a cycle, or from
 * Emit(), which releases a given number at once. Expected values are worked out from the settings,
 * with tolerances where stepping or randomness blurs them.
 */
#include <cmath>
#include <numeric>

#include "engine/particles/Particles.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class ParticlesTest : public TestSupport::EngineTest {
 protected:
  // The 5 s lifetime outlasts the stretches the tests run, so unless a test shortens it, a falling
  // count is not caused by age. The cap of 1000 is likewise above what the tests emit, except
  // where a case lowers it.
  static ParticleSystem* MakeSystem(const char* name = "fx", Transform* parent = nullptr) {
    auto* ps = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
    ps->Settings().lifetime = {5.0f, 5.0f};
    ps->Settings().maxParticles = 1000;
    return ps;
  }
  // Steps the system directly, in frames of 1/60 s.
  static void Run(ParticleSystem* ps, float seconds) {
    // Rounded rather than truncated: a quotient such as 0.5 / kStep may land just below 30 in
    // floating point, and a plain cast would then lose a step.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) ps->Simulate(kStep);
  }
  static float MeanDistance(const ParticleSystem* ps, const glm::vec3& to) {
    float sum = 0.0f;
    for (const Particle& p : ps->Particles()) sum += glm::distance(ps->WorldPosition(p), to);
    // An empty system gives 0 instead of dividing by zero, so a caller that needs particles to be
    // there must check the count as well.
    return ps->ParticleCount() ? sum / static_cast<float>(ps->ParticleCount()) : 0.0f;
  }
};

// The usage example: a burst played from the frame loop, living out its life.
TEST_F(ParticlesTest, ABurstPlaysInTheFrameLoopAndDiesOut) {
  GameObject* obj = GameObject::Create("Sparks");
  obj->GetTransform().SetPosition({1, 2, 3});
  auto* fx = obj->AddComponent<ParticleSystem>();
  fx->Settings().bursts = {{0.0f, 25}};
  fx->Settings().lifetime = {0.5f, 0.5f};
  fx->Settings().speed = {0.0f, 0.0f};
  fx->Play();
  Frames(1);
  ASSERT_EQ(fx->ParticleCount(), 25u);
  EXPECT_EQ(fx->WorldPosition(fx->Particles()[0]), glm::vec3(1, 2, 3)) << "born at the emitter";
  EXPECT_TRUE(fx->IsAlive());
  // 41 frames in all, about 0.68 s: past the 0.5 s lifetime but still inside the 1 s cycle. The 30
  // frames after that bring it to about 1.18 s, past both.
  Frames(40);
  EXPECT_EQ(fx->ParticleCount(), 0u) << "lifetime 0.5 s is over";
  EXPECT_TRUE(fx->IsAlive()) << "the 1 s cycle still runs";
  Frames(30);
  EXPECT_FALSE(fx->IsAlive()) << "the cycle is over and every particle is dead";
}

TEST_F(ParticlesTest, BurstsAndRateEmitTheirCounts) {
  // A burst reads as time, count, cycles and interval. {0.2, 5, 3, 0.1} fires 5 particles at 0.2,
  // 0.3 and 0.4 s, so 10 are out at 0.35 s and 15 at 0.95 s. The cycle lasts 1 s: a looping burst
  // of 30 has fired at 0, 1 and 2 s by 2.5 s, which makes 90. Sampling times lie between the
  // events, so a step of rounding cannot change a burst's count.
  struct Case {
    const char* what;
    std::vector<ParticleBurst> bursts;
    float rate;
    bool looping;
    int cap;
    float at;  // seconds after Play
    size_t expected;
  } cases[] = {
      {"one burst at the start", {{0.0f, 30}}, 0, false, 1000, 0.1f, 30},
      {"a later burst waits for its time", {{0.0f, 30}, {0.5f, 10}}, 0, false, 1000, 0.45f, 30},
      {"... and then fires", {{0.0f, 30}, {0.5f, 10}}, 0, false, 1000, 0.55f, 40},
      {"repeats by cycles and interval", {{0.2f, 5, 3, 0.1f}}, 0, false, 1000, 0.35f, 10},
      {"all repeats, once per cycle", {{0.2f, 5, 3, 0.1f}}, 0, false, 1000, 0.95f, 15},
      {"a cycle that ends emits nothing more", {{0.0f, 30}}, 0, false, 1000, 2.5f, 30},
      {"looping fires again every cycle", {{0.0f, 30}}, 0, true, 1000, 2.5f, 90},
      {"rate over one cycle", {}, 50, false, 1000, 3.0f, 50},
      {"rate and burst together", {{0.0f, 7}}, 20, false, 1000, 0.5f, 17},
      {"the cap drops the rest", {{0.0f, 100}}, 0, false, 40, 0.1f, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem* ps = MakeSystem();
    ps->Settings().bursts = c.bursts;
    ps->Settings().rateOverTime = c.rate;
    ps->Settings().looping = c.looping;
    ps->Settings().maxParticles = c.cap;
    ps->Play();
    Run(ps, c.at);
    const double slack = c.rate > 0 ? 1.0 : 0.0;  // rate emission may be a frame from the line
    EXPECT_NEAR(static_cast<double>(ps->ParticleCount()), static_cast<double>(c.expected), slack);
    // Each case makes its own system, so the previous one is removed at once rather than left in
    // the scene.
    GameObject::DestroyImmediate(ps->GetGameObject());
  }
}

TEST_F(ParticlesTest, ParticlesExpireAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = MakeSystem();
  ps->Settings().bursts = {{0.0f, 200}};
  ps->Settings().lifetime = {0.5f, 1.0f};
  ps->Play();
  ps->Simulate(0.0f);
  // 0.48 s rounds to 29 steps, or 0.483 s, just short of the 0.5 s minimum.
  Run(ps, 0.48f);
  EXPECT_EQ(ps->ParticleCount(), 200u) << "none is shorter-lived than the minimum";
  size_t last = ps->ParticleCount();
  bool shrank = false;
  // Thirty more steps reach about 0.983 s, just under the 1 s maximum, so some of the 200 should
  // still be alive afterwards. Nothing new is emitted meanwhile, so the count may only fall.
  for (int i = 0; i < 30; ++i) {
    ps->Simulate(kStep);
    EXPECT_LE(ps->ParticleCount(), last);
    shrank = shrank || ps->ParticleCount() < last;
    last = ps->ParticleCount();
  }
  EXPECT_TRUE(shrank) << "lifetimes are spread over the range";
  EXPECT_GT(ps->ParticleCount(), 0u);
  // Three more steps end at about 1.033 s, beyond the longest lifetime.
  Run(ps, 0.05f);
  EXPECT_EQ(ps->ParticleCount(), 0u) << "none outlives the maximum";
  for (const Particle& p : ps->Particles()) EXPECT_LT(p.age, p.lifetime);
}

TEST_F(ParticlesTest, EmissionFollowsTheConeSpeedAndGravity) {
  GameObject* obj = GameObject::Create("Jet");
  obj->GetTransform().SetEulerAngles({0, 0, -90});  // local up now points along world +x
  auto* ps = obj->AddComponent<ParticleSystem>();
  ps->Settings().coneAngle = 30.0f;
  ps->Settings().speed = {2.0f, 4.0f};
  ps->Settings().maxParticles = 500;
  // Emit() releases the particles without Play() and without a step, so the velocities read below
  // are those given at birth, untouched by gravity or drag.
  ps->Emit(500);
  float minCos = 1.0f, minSpeed = 1e9f, maxSpeed = 0.0f;
  for (const Particle& p : ps->Particles()) {
    const float speed = glm::length(p.velocity);
    minSpeed = std::min(minSpeed, speed);
    maxSpeed = std::max(maxSpeed, speed);
    // The cosine shrinks as the angle grows, so the smallest one belongs to the particle farthest
    // from the axis. Dividing by the speed is sound because the range starts at 2.
    minCos = std::min(minCos, glm::dot(p.velocity / speed, glm::vec3(1, 0, 0)));
  }
  EXPECT_GE(minCos, std::cos(glm::radians(30.0f)) - 1e-4f) << "inside the cone, turned with the emitter";
  // The widest of 500 directions must lie between 25 and 30 degrees, a cosine from about 0.866 to
  // 0.906. A narrower cone would pass the check above but not this one.
  EXPECT_LT(minCos, std::cos(glm::radians(25.0f))) << "and filling it";
  EXPECT_GE(minSpeed, 2.0f - 1e-4f);
  EXPECT_LE(maxSpeed, 4.0f + 1e-4f);

  ParticleSystem* fall = MakeSystem("Fall");
  fall->Settings().speed = {0.0f, 0.0f};
  fall->Settings().gravityModifier = 1.0f;
  fall->Emit(1);
  Run(fall, 1.0f);
  // Free fall for 1 s covers 9.81 / 2 = 4.905. Sixty discrete steps may miss that by about 9.81 /
  // 120 = 0.08, hence the 0.1. The velocity is a plain sum of equal steps and gets the tighter
  // tolerance.
  EXPECT_NEAR(fall->Particles()[0].position.y, -0.5f * 9.81f, 0.1f);
  EXPECT_NEAR(fall->Particles()[0].velocity.y, -9.81f, 0.01f);
}

TEST_F(ParticlesTest, GameTimeOrRealTime) {
  ParticleSystem* scaled = MakeSystem("scaled");
  ParticleSystem* unscaled = MakeSystem("unscaled");
  unscaled->Settings().unscaledTime = true;
  for (ParticleSystem* ps : {scaled, unscaled}) {
    ps->Settings().bursts = {{0.0f, 1}};
    ps->Settings().lifetime = {0.5f, 0.5f};
    ps->Play();
  }
  // Both bursts must go out before time is frozen, or the scaled system would have no particle to
  // keep.
  Frames(1);
  Time::SetTimeScale(0.0f);
  // 40 frames are about 0.67 s of real time, longer than the 0.5 s lifetime.
  Frames(40);
  EXPECT_EQ(scaled->ParticleCount(), 1u) << "paused with the game";
  EXPECT_EQ(unscaled->ParticleCount(), 0u) << "runs on real time";
}

TEST_F(ParticlesTest, PlayStopAndClearReachChildSystems) {
  ParticleSystem* parent = MakeSystem("parent");
  ParticleSystem* child = MakeSystem("child", &parent->GetTransform());
  ParticleSystem* grandchild = MakeSystem("grandchild", &child->GetTransform());
  ParticleSystem* hidden = MakeSystem("hidden", &parent->GetTransform());
  // Deactivated before anything plays, so the later Play() on the parent meets an inactive child.
  hidden->GetGameObject()->SetActive(false);
  for (ParticleSystem* ps : {parent, child, grandchild, hidden}) ps->Settings().rateOverTime = 60;

  parent->Play(false);
  EXPECT_TRUE(parent->IsEmitting());
  EXPECT_FALSE(child->IsEmitting()) << "Play(false) plays only itself";
  parent->Play();
  EXPECT_TRUE(child->IsEmitting());
  EXPECT_TRUE(grandchild->IsEmitting());
  EXPECT_FALSE(hidden->IsEmitting()) << "inactive objects are left alone";

  // Each system is stepped on its own. At 60 a second, half a second leaves about 30 particles in
  // each for the stop and clear checks.
  Run(parent, 0.5f);
  Run(child, 0.5f);
  Run(grandchild, 0.5f);
  parent->Stop();
  for (ParticleSystem* ps : {parent, child, grandchild}) {
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_GT(ps->ParticleCount(), 0u) << "a plain stop lets particles live on";
  }
  // With false only this system is emptied; parent and child keep their particles, which the next
  // check on the tree relies on.
  grandchild->Clear(false);
  EXPECT_EQ(grandchild->ParticleCount(), 0u);
  EXPECT_TRUE(parent->IsAlive()) << "alive while any system of the tree has particles";
  parent->Clear();
  EXPECT_EQ(child->ParticleCount(), 0u);
  // Needs both halves: the systems were stopped above, and now none has particles left.
  EXPECT_FALSE(parent->IsAlive());

  parent->Play();
  // Gives the child about 12 particles, so the combined stop and clear has something to remove.
  Run(child, 0.2f);
  parent->Stop(true, ParticleStop::EmittingAndClear);
  EXPECT_EQ(child->ParticleCount(), 0u);
  EXPECT_FALSE(child->IsEmitting());
}

TEST_F(ParticlesTest, AForceFieldPullsParticlesInAndAbsorbsThem) {
  const glm::vec3 target(6, 0, 0);
  // The layers are a bit mask: ~0u takes every layer, and ~(1u << 5) leaves out just layer 5,
  // where the field is put. A range of 0 means no limit, as the first case is pulled from 6 units
  // away. With a range of 2 the field stays out of reach: at 1.5 units a second at most, slowed by
  // drag, no particle gets more than 1.5 from the origin.
  struct Case {
    const char* what;
    bool external;
    uint32_t layers;
    float range;
    bool fieldActive;
    bool pulled;
  } cases[] = {
      {"a system open to external forces is pulled", true, ~0u, 0.0f, true, true},
      {"a range that covers the particles", true, ~0u, 10.0f, true, true},
      {"without external forces", false, ~0u, 0.0f, true, false},
      {"a layer the system does not listen to", true, ~(1u << 5), 0.0f, true, false},
      {"particles beyond the field's range", true, ~0u, 2.0f, true, false},
      {"a field on an inactive object", true, ~0u, 0.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* fieldObj = GameObject::Create("field");
    fieldObj->GetTransform().SetPosition(target);
    fieldObj->SetLayer(5);
    auto* field = fieldObj->AddComponent<ParticleForceField>();
    field->SetRange(c.range);
    field->SetAbsorbRadius(0.3f);
    fieldObj->SetActive(c.fieldActive);

    ParticleSystem* ps = MakeSystem();
    // A cone of 180 degrees sends particles in all directions, so the burst spreads about the
    // origin and its mean distance to the target stays near 6.
    ps->Settings().coneAngle = 180.0f;
    ps->Settings().speed = {1.0f, 1.5f};
    ps->Settings().drag = 1.0f;
    ps->Settings().externalForces = c.external;
    ps->Settings().forceFieldLayers = c.layers;
    ps->Emit(60);

    // Gravity 0: the burst spreads freely first, as the gem burst does.
    Run(ps, 0.5f);
    const float spread = MeanDistance(ps, target);
    EXPECT_NEAR(spread, 6.0f, 0.5f);
    field->SetGravity(40.0f);
    Run(ps, 0.4f);
    if (c.pulled) {
      EXPECT_LT(MeanDistance(ps, target), spread - 1.5f);
      // Brings the total to 2.9 s, well under the 5 s lifetime, so an empty system here means
      // absorption and not old age.
      Run(ps, 2.0f);
      EXPECT_EQ(ps->ParticleCount(), 0u) << "every particle reached the target and was absorbed";
    } else {
      EXPECT_NEAR(MeanDistance(ps, target), spread, 0.5f);
      EXPECT_EQ(ps->ParticleCount(), 60u);
    }
    GameObject::DestroyImmediate(ps->GetGameObject());
    // A field left behind would act on the systems of the following cases, including those that
    // expect no pull.
    GameObject::DestroyImmediate(fieldObj);
  }
}

TEST_F(ParticlesTest, NegativeGravityPushesAway) {
  auto* field = GameObject::Create("field")->AddComponent<ParticleForceField>();
  field->SetGravity(-10.0f);
  ParticleSystem* ps = MakeSystem();
  ps->Settings().speed = {0.0f, 0.0f};
  ps->Settings().externalForces = true;
  // Placed before emitting so that the particle is born at x = 1, off the field's centre at the
  // origin, where there is a clear direction to push. A steady 10 over 0.5 s adds about 10 x 0.25
  // / 2 = 1.25, giving roughly 2.25.
  ps->GetTransform().SetPosition({1, 0, 0});
  ps->Emit(1);
  Run(ps, 0.5f);
  EXPECT_GT(ps->Particles()[0].position.x, 2.0f);
}

TEST_F(ParticlesTest, LocalSpaceParticlesMoveWithTheEmitter) {
  for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
    ParticleSystem* ps = MakeSystem();
    ps->Settings().space = space;
    ps->Settings().speed = {0.0f, 0.0f};
    ps->Emit(1);
    // Moved only after the particle is born: a world-space particle stays at the origin, while a
    // local one is carried along to z = 4.
    ps->GetTransform().SetPosition({0, 0, 4});
    ps->Simulate(kStep);
    const glm::vec3 expected = space == ParticleSpace::Local ? glm::vec3(0, 0, 4) : glm::vec3(0);
    EXPECT_EQ(ps->WorldPosition(ps->Particles()[0]), expected);
    GameObject::DestroyImmediate(ps->GetGameObject());
  }
}

TEST_F(ParticlesTest, SizeAndColourFollowTheLifeCurvesAndShapeTheQuads) {
  ParticleSystem* ps = MakeSystem();
  ps->Settings().speed = {0.0f, 0.0f};
  ps->Settings().lifetime = {2.0f, 2.0f};
  ps->Settings().size = {0.4f, 0.4f};
  ps->Settings().colorA = ps->Settings().colorB = {1.0f, 0.5f, 0.2f, 1.0f};
  ps->Settings().sizeOverLife.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  ps->Settings().colorOverLife.keys = {{0.0f, glm::vec4(1)}, {0.5f, glm::vec4(1)}, {1.0f, glm::vec4(1, 1, 1, 0)}};
  ps->GetTransform().SetPosition({0, 1, 0});
  ps->Emit(1);
  Run(ps, 1.5f);  // three quarters of its life

  const Particle& p = ps->Particles()[0];
  // At 0.75 of its life the size curve, falling from 1 to 0, gives 0.25, and 0.4 x 0.25 = 0.1.
  // Alpha holds at 1 until 0.5 and then falls to 0, so it is halfway, at 0.5. Green stays at its
  // starting 0.5 because the curve multiplies it by 1.
  EXPECT_NEAR(ps->SizeOf(p), 0.1f, 1e-3f);
  EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 1e-3f);
  EXPECT_NEAR(ps->ColorOf(p).g, 0.5f, 1e-3f);

  std::vector<ParticleVertex> verts;
  // The two vectors are the right and up axes of the quads, and the result is the number of quads
  // written. A size of 0.1 puts the corners 0.05 either side of the centre (0, 1, 0).
  ASSERT_EQ(ps->WriteQuads({1, 0, 0}, {0, 1, 0}, verts), 1u);
  ASSERT_EQ(verts.size(), 4u);
  EXPECT_NEAR(verts[0].position.x, -0.05f, 1e-3f);
  EXPECT_NEAR(verts[2].position.x, 0.05f, 1e-3f);
  EXPECT_NEAR(verts[2].position.y, 1.05f, 1e-3f);
  EXPECT_EQ(verts[0].uv, glm::vec2(0, 0));
  EXPECT_EQ(verts[2].uv, glm::vec2(1, 1));
  std::vector<uint32_t> idx;
  ParticleSystem::QuadIndices(2, idx);
  // Each quad is split along its 0-2 diagonal, and the second repeats the pattern shifted by 4
  // vertices.
  EXPECT_EQ(idx, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST_F(ParticlesTest, PlayOnAwakeStartsAtTheFirstFrameAndSeedsRepeat) {
  auto make = [](uint32_t seed) {
    auto* ps = GameObject::Create("auto")->AddComponent<ParticleSystem>();
    ps->Settings().playOnAwake = true;
    ps->Settings().bursts = {{0.0f, 5}};
    // The wide speed range lets the random draws show in the velocities, which the seed comparison
    // depends on.
    ps->Settings().speed = {0.0f, 10.0f};
    ps->Settings().seed = seed;
    return ps;
  };
  ParticleSystem* a = make(42);
  ParticleSystem* b = make(42);
  ParticleSystem* c = make(43);
  EXPECT_FALSE(a->IsEmitting());
  Frames(1);
  ASSERT_EQ(a->ParticleCount(), 5u);
  // Equal seeds must agree exactly, particle by particle; a different seed must part from them at
  // the first particle already.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(a->Particles()[i].velocity, b->Particles()[i].velocity);
  EXPECT_NE(a->Particles()[0].velocity, c->Particles()[0].velocity);
  EXPECT_EQ(ParticleSystem::All().size(), 3u);
  // The list shrinks as soon as the object is deactivated, with no frame run in between.
  c->GetGameObject()->SetActive(false);
  EXPECT_EQ(ParticleSystem::All().size(), 2u) << "renderers see enabled systems only";
}

}  // namespace
