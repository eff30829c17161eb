// Parts of Bullet's step as the world runs them: a cone-twist joint's rows
// are those it would fill afresh, whatever changed between counting them and
// filling them; the world's solver moves jointed bodies exactly as Bullet's
// own sequential impulse solver does; a body's damping scales its velocities
// by one less the damping to the power of the step, whatever changed since
// the last step.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/World.h"

namespace {

using Engine::PhysicsDetail::JointSolver;

constexpr float kDeg = SIMD_PI / 180.0f;

// Two boxes and a joint between them, its own body (B) turned past the swing
// and the twist limits.
struct Rig {
  btBoxShape shape{btVector3(0.1f, 0.3f, 0.1f)};
  std::unique_ptr<btRigidBody> a, b;
  std::unique_ptr<btConeTwistConstraint> joint;

  Rig() {
    btVector3 inertia;
    shape.calculateLocalInertia(2.0f, inertia);
    a = std::make_unique<btRigidBody>(2.0f, nullptr, &shape, inertia);
    b = std::make_unique<btRigidBody>(2.0f, nullptr, &shape, inertia);
    a->setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
    b->setCenterOfMassTransform(Turned(50.0f, 40.0f, btVector3(0.02f, 0.4f, 0.0f)));
    joint = std::make_unique<btConeTwistConstraint>(*a, *b, Frame(btVector3(0, -0.3f, 0)), Frame(btVector3(0, 0.3f, 0)));
    joint->setLimit(30.0f * kDeg, 25.0f * kDeg, 20.0f * kDeg);
  }
  // Swung about z, then twisted about the joint's axis (x).
  static btTransform Turned(float swingDeg, float twistDeg, const btVector3& at) {
    return btTransform(btQuaternion(btVector3(0, 0, 1), swingDeg * kDeg) * btQuaternion(btVector3(1, 0, 0), twistDeg * kDeg),
                       at);
  }
  static btTransform Frame(const btVector3& pivot) { return btTransform(btQuaternion::getIdentity(), pivot); }
};

using Rows = std::array<btSolverConstraint, 6>;

// getInfo2 into zeroed rows laid out as the solver lays them out.
Rows FillRows(btConeTwistConstraint& joint) {
  Rows rows;
  std::memset(static_cast<void*>(rows.data()), 0, sizeof(Rows));
  btTypedConstraint::btConstraintInfo2 info;
  info.fps = 60.0f;
  info.erp = 0.2f;
  info.m_J1linearAxis = rows[0].m_contactNormal1;
  info.m_J1angularAxis = rows[0].m_relpos1CrossNormal;
  info.m_J2linearAxis = rows[0].m_contactNormal2;
  info.m_J2angularAxis = rows[0].m_relpos2CrossNormal;
  info.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
  info.m_constraintError = &rows[0].m_rhs;
  info.cfm = &rows[0].m_cfm;
  info.m_lowerLimit = &rows[0].m_lowerLimit;
  info.m_upperLimit = &rows[0].m_upperLimit;
  info.m_damping = 1.0f;
  info.m_numIterations = 10;
  joint.getInfo2(&info);
  return rows;
}

bool SameBits(const Rows& x, const Rows& y) { return std::memcmp(x.data(), y.data(), sizeof(Rows)) == 0; }

TEST(ConeTwistRows, FilledAfterCountingAreTheFreshRowsWhateverChangedBetween) {
  struct Case {
    std::string name;
    std::function<void(Rig&)> change;
    bool changesRows;  // else the rows must stay the unchanged rig's
  };
  const std::vector<Case> cases = {
      {"nothing", [](Rig&) {}, false},
      {"own body moved", [](Rig& r) { r.b->setCenterOfMassTransform(Rig::Turned(10.0f, 70.0f, btVector3(0, 0.35f, 0.1f))); },
       true},
      {"connected body turned",
       [](Rig& r) { r.a->setCenterOfMassTransform(Rig::Turned(-30.0f, 0.0f, btVector3(0, 1, 0))); }, true},
      {"limits", [](Rig& r) { r.joint->setLimit(60.0f * kDeg, 60.0f * kDeg, 45.0f * kDeg); }, true},
      {"one limit by index", [](Rig& r) { r.joint->setLimit(5, 70.0f * kDeg); }, true},
      {"frames",
       [](Rig& r) {
         r.joint->setFrames(btTransform(btQuaternion(btVector3(0, 0, 1), 40.0f * kDeg), btVector3(0, -0.3f, 0)),
                            Rig::Frame(btVector3(0, 0.3f, 0)));
       },
       true},
      {"fix threshold (a fixed joint)", [](Rig& r) { r.joint->setFixThresh(1.0f); }, true},
      {"motor",
       [](Rig& r) {
         r.joint->setMotorTargetInConstraintSpace(btQuaternion(btVector3(0, 1, 0), 10.0f * kDeg));
         r.joint->enableMotor(true);
       },
       true},
      // The angle work run for other poses by hand leaves results for them,
      // which the rows of the bodies' own poses must not take.
      {"angle work for other poses",
       [](Rig& r) {
         r.joint->calcAngleInfo2(btTransform::getIdentity(), btTransform::getIdentity(), r.a->getInvInertiaTensorWorld(),
                                 r.b->getInvInertiaTensorWorld());
       },
       false},
  };
  Rig plain;
  const Rows unchanged = FillRows(*plain.joint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig counted;
    btTypedConstraint::btConstraintInfo1 count;
    counted.joint->getInfo1(&count);
    EXPECT_GE(count.m_numConstraintRows, 5) << "the rig starts past both limits";
    c.change(counted);
    const Rows after = FillRows(*counted.joint);

    Rig fresh;
    c.change(fresh);
    const Rows expected = FillRows(*fresh.joint);
    EXPECT_TRUE(SameBits(after, expected));
    EXPECT_EQ(SameBits(expected, unchanged), !c.changesRows) << "the case does not show a stale result";
  }
}

// A limp chain of capsules hanging from a fixed point and falling onto a
// floor, flung so that its limits engage, stepped by a solver. The poses and
// velocities of every step, as bytes.
std::vector<unsigned char> Simulate(btSequentialImpulseConstraintSolver& solver, bool withPointJoint) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape floorShape(btVector3(5, 0.5f, 5));
  btRigidBody floor(0.0f, nullptr, &floorShape);
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&floor);

  btCapsuleShape limbShape(0.08f, 0.3f);
  btVector3 inertia;
  limbShape.calculateLocalInertia(1.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> limbs;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  for (int i = 0; i < 5; ++i) {
    limbs.push_back(std::make_unique<btRigidBody>(1.0f, nullptr, &limbShape, inertia));
    btRigidBody& limb = *limbs.back();
    limb.setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 2.0f - 0.46f * i, 0)));
    limb.setAngularVelocity(btVector3(4.0f * (i % 2 ? 1 : -1), 2.0f, 6.0f));
    limb.setLinearVelocity(btVector3(1.0f, 0, 0.5f * i));
    world.addRigidBody(&limb);
    const btTransform top(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, 0.23f, 0));
    const btTransform bottom(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, -0.23f, 0));
    std::unique_ptr<btConeTwistConstraint> joint;
    if (i == 0) {
      joint = std::make_unique<btConeTwistConstraint>(limb, top);
    } else {
      joint = std::make_unique<btConeTwistConstraint>(*limbs[static_cast<size_t>(i - 1)], limb, bottom, top);
    }
    joint->setLimit(35.0f * kDeg, 20.0f * kDeg, 15.0f * kDeg);
    world.addConstraint(joint.get(), true);
    joints.push_back(std::move(joint));
  }
  if (withPointJoint) {
    joints.push_back(std::make_unique<btPoint2PointConstraint>(*limbs[1], *limbs[4], btVector3(0, 0, 0), btVector3(0, 0, 0)));
    world.addConstraint(joints.back().get(), true);
  }

  std::vector<unsigned char> out;
  auto put = [&out](const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    out.insert(out.end(), c, c + n);
  };
  for (int step = 0; step < 150; ++step) {
    world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
    for (const auto& limb : limbs) {
      const btTransform& t = limb->getWorldTransform();
      for (int r = 0; r < 3; ++r) put(&t.getBasis()[r], 3 * sizeof(btScalar));
      put(&t.getOrigin(), 3 * sizeof(btScalar));
      put(&limb->getLinearVelocity(), 3 * sizeof(btScalar));
      put(&limb->getAngularVelocity(), 3 * sizeof(btScalar));
    }
  }
  for (const auto& j : joints) world.removeConstraint(j.get());
  for (const auto& limb : limbs) world.removeRigidBody(limb.get());
  world.removeRigidBody(&floor);
  return out;
}

TEST(ConeTwistRows, WorldSolverMovesJointsAsBulletsOwn) {
  for (const bool withPointJoint : {false, true}) {
    SCOPED_TRACE(withPointJoint ? "with a point joint among them" : "cone-twist joints only");
    btSequentialImpulseConstraintSolver bullets;
    JointSolver ours;
    const std::vector<unsigned char> expected = Simulate(bullets, withPointJoint);
    const std::vector<unsigned char> got = Simulate(ours, withPointJoint);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the poses parted";
  }
}

TEST(BodyDamping, ScalesByThePowerOfTheStepWhateverChangedSinceTheLast) {
  btSphereShape shape(0.2f);
  btRigidBody body(1.0f, nullptr, &shape, btVector3(0.016f, 0.016f, 0.016f));
  struct Step {
    float linear, angular, dt;
  };
  // The same step twice, then the damping, the step and each damping alone.
  const Step steps[] = {{0.2f, 0.7f, 1 / 60.0f}, {0.2f, 0.7f, 1 / 60.0f}, {0.5f, 0.1f, 1 / 60.0f},
                        {0.5f, 0.1f, 1 / 30.0f}, {0.3f, 0.1f, 1 / 30.0f}, {0.3f, 0.9f, 1 / 30.0f},
                        {0.0f, 0.0f, 1 / 30.0f}};
  body.setLinearVelocity(btVector3(3.0f, -2.0f, 1.5f));
  body.setAngularVelocity(btVector3(-4.0f, 0.5f, 2.5f));
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.linear) + " " + std::to_string(s.angular) + " " + std::to_string(s.dt));
    body.setDamping(s.linear, s.angular);
    const btVector3 linear = body.getLinearVelocity() * btPow(1.0f - s.linear, s.dt);
    const btVector3 angular = body.getAngularVelocity() * btPow(1.0f - s.angular, s.dt);
    body.applyDamping(s.dt);
    EXPECT_EQ(std::memcmp(&body.getLinearVelocity(), &linear, 3 * sizeof(btScalar)), 0);
    EXPECT_EQ(std::memcmp(&body.getAngularVelocity(), &angular, 3 * sizeof(btScalar)), 0);
  }
}

}  // namespace
