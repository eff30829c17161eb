// The growing broadphase: a world whose broadphase starts tiny and grows
// while bodies are in contact moves them exactly as one made large at the
// start, pair for pair and bit for bit, through removals that leave holes
// in its handles.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/GrowingSweep.h"

namespace {

using Engine::PhysicsDetail::GrowingSweep;

// Runs a small rigid body world on a GrowingSweep, so that two instances differing only in the
// sweep's starting size can be driven by the same calls and compared. Add grows the sweep when
// asked to, Step advances the world, and State turns pairs and poses into a string the test
// compares after each step. The scene owns its bodies, which share one box shape, and keeps
// removed ones too.
class BulletScene {
 public:
  BulletScene(unsigned short handles, bool grows) : grows_(grows) {
    sweep_ = std::make_unique<GrowingSweep>(btVector3(-100, -100, -100), btVector3(100, 100, 100), handles);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(&config_);
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), sweep_.get(), &solver_, &config_);
    world_->setGravity(btVector3(0, -9.81f, 0));
  }
  // Bodies are declared last and so are destroyed before the world; they must leave it first.
  // Going backwards keeps the remaining indices valid as the array shrinks.
  ~BulletScene() {
    for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
      world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
  }

  btRigidBody* Add(const btVector3& at, float mass) {
    // Growth comes before addRigidBody, which takes a handle. The count is of objects now in the
    // world, so removals make room: starting from 4, the fifth body asks for 8 and the ninth for
    // 16.
    if (grows_ && world_->getNumCollisionObjects() >= sweep_->Capacity())
      sweep_->Grow(static_cast<unsigned short>(2 * sweep_->Capacity()), world_->getCollisionObjectArray());
    btVector3 inertia(0, 0, 0);
    if (mass > 0) box_.calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(mass, nullptr, &box_, inertia);
    // The pose is set before the body joins the world, which takes its broadphase bounds from it.
    body->setWorldTransform(btTransform(btQuaternion(btVector3(1, 1, 0).normalized(), at.x() * 0.3f), at));
    world_->addRigidBody(body.get());
    bodies_.push_back(std::move(body));
    return bodies_.back().get();
  }
  void Remove(btRigidBody* b) { world_->removeRigidBody(b); }
  // With zero substeps Bullet advances once by exactly the given time, with no interpolation.
  void Step() { world_->stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f); }
  int Capacity() const { return sweep_->Capacity(); }

  // The pairs in the broadphase's order, then every body's pose to the bit.
  std::string State() const {
    std::string s;
    const btBroadphasePairArray& pairs = sweep_->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
      s += std::to_string(pairs[i].m_pProxy0->getUid()) + "-" + std::to_string(pairs[i].m_pProxy1->getUid()) + " ";
    s += "|";
    for (const auto& b : bodies_) {
      const btTransform& t = b->getWorldTransform();
      float v[12];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v[r * 3 + c] = t.getBasis()[r][c];
      for (int k = 0; k < 3; ++k) v[9 + k] = t.getOrigin()[k];
      for (float f : v) {
        char hex[32];
        // Hexadecimal floats lose nothing, so even a last-bit difference shows in the string.
        std::snprintf(hex, sizeof hex, " %a", static_cast<double>(f));
        s += hex;
      }
    }
    return s;
  }
  int Contacts() const {
    int n = 0;
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) n += dispatcher_->getManifoldByIndexInternal(i)->getNumContacts();
    return n;
  }

 private:
  bool grows_;
  btDefaultCollisionConfiguration config_;
  btSequentialImpulseConstraintSolver solver_;
  btBoxShape box_{btVector3(0.5f, 0.5f, 0.5f)};
  std::unique_ptr<GrowingSweep> sweep_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

TEST(GrowingSweepTest, GrowingWhileBodiesTouchMovesThemAsALargeBroadphaseDoes) {
  BulletScene small(4, true), large(512, false);
  BulletScene* both[] = {&small, &large};
  std::vector<btRigidBody*> floor[2], falling[2];
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 12; ++i) floor[s].push_back(both[s]->Add(btVector3(static_cast<float>(i % 4), 0, static_cast<float>(i / 4)), 0));
    for (int i = 0; i < 3; ++i) falling[s].push_back(both[s]->Add(btVector3(0.4f * static_cast<float>(i), 2.0f + static_cast<float>(i), 1), 1));
  }
  int contactsSeen = 0;
  for (int step = 0; step < 120; ++step) {
    if (step == 20) {
      // Holes in the handles: a floor box and a body leave, then more come.
      for (int s = 0; s < 2; ++s) {
        // Box 5 is the floor's tile at x = 1, z = 1.
        both[s]->Remove(floor[s][5]);
        both[s]->Remove(falling[s][1]);
      }
    }
    // Step 20 counts too, so new bodies arrive right after the removals. Ten batches of three
    // follow up to step 110, pushing the small world past 16 bodies at step 30.
    if (step >= 20 && step % 10 == 0)
      for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
          both[s]->Add(btVector3(0.3f * static_cast<float>(k + step % 4), 3.0f + static_cast<float>(k), 0.5f * static_cast<float>(k)), 1);
    small.Step();
    large.Step();
    ASSERT_EQ(small.State(), large.State()) << "step " << step;
    // Summed over steps, so a lasting contact counts again each step.
    contactsSeen += small.Contacts();
  }
  EXPECT_GE(small.Capacity(), 32) << "the small one grew";
  EXPECT_EQ(large.Capacity(), 512);
  EXPECT_GT(contactsSeen, 100) << "the bodies landed on the floor and on each other";
}

}  // namespace
