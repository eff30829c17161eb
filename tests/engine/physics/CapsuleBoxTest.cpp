// Capsule against box in closed form: the contact it puts in the manifold is
// the one Bullet's own convex test (GJK, EPA inside) puts there, over a table
// of poses and a sweep of random ones, in both orders of the pair; and
// capsules dropped on a floor of boxes come to rest on it.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "engine/physics/CapsuleBoxAlgorithm.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using Engine::PhysicsDetail::CapsuleBoxAlgorithms;

struct Point {
  btVector3 normal;  // on the manifold's second body
  btScalar distance;
  btVector3 onA, onB;
};

// One pair tested once by a dispatcher, as the world's narrow phase does:
// the algorithm the dispatcher picks, a fresh manifold, one call.
class Dispatch {
 public:
  explicit Dispatch(bool closedForm) {
    if (closedForm) closedForm_.Register(dispatcher_);
  }
  std::optional<Point> Test(btCollisionObject& first, btCollisionObject& second) {
    btCollisionObjectWrapper w0(nullptr, first.getCollisionShape(), &first, first.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, second.getCollisionShape(), &second, second.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm = dispatcher_.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(&w0, &w1);
    algorithm->processCollision(&w0, &w1, btDispatcherInfo(), &result);
    btManifoldArray manifolds;
    algorithm->getAllContactManifolds(manifolds);
    std::optional<Point> p;
    EXPECT_EQ(manifolds.size(), 1);
    if (manifolds.size() == 1) {
      const btPersistentManifold& m = *manifolds[0];
      EXPECT_EQ(m.getBody0(), &first) << "the manifold's bodies in the pair's order";
      EXPECT_LE(m.getNumContacts(), 1);
      if (m.getNumContacts() == 1) {
        const btManifoldPoint& c = m.getContactPoint(0);
        p = Point{c.m_normalWorldOnB, c.getDistance(), c.getPositionWorldOnA(), c.getPositionWorldOnB()};
      }
    }
    algorithm->~btCollisionAlgorithm();
    dispatcher_.freeCollisionAlgorithm(algorithm);
    return p;
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  CapsuleBoxAlgorithms closedForm_;
};

struct Pose {
  btVector3 at;
  btQuaternion turn = btQuaternion::getIdentity();
};

// A capsule along y whose axis points along `axis`.
Pose Along(const btVector3& at, const btVector3& axis) {
  return {at, shortestArcQuat(btVector3(0, 1, 0), axis.normalized())};
}

btQuaternion Turn(btScalar x, btScalar y, btScalar z, btScalar degrees) {
  return btQuaternion(btVector3(x, y, z).normalized(), degrees * SIMD_PI / 180.0f);
}

std::string Str(const btVector3& v) {
  return "(" + std::to_string(v.x()) + ", " + std::to_string(v.y()) + ", " + std::to_string(v.z()) + ")";
}

// A contact seen from the box: the normal points from it to the capsule.
struct Seen {
  btVector3 normal, onBox, onCapsule;
  btScalar distance;
};

// How far Bullet's iterative answer may be from the exact one: where the
// segment stays out of the core box it comes from GJK, else from EPA, which
// stops at 1e-4 on the rounded shapes and may settle on another axis of
// nearly the same depth.
constexpr btScalar kDistanceOut = 2e-4f, kDistanceIn = 1.5e-3f;
constexpr btScalar kNormalCosOut = 0.9985f;  // 3 degrees
constexpr btScalar kExact = 1e-5f;

class CapsuleBox {
 public:
  CapsuleBox(btScalar radius, btScalar height, const btVector3& halfExtents, btScalar margin)
      : capsule_(radius, height), box_(halfExtents) {
    box_.setMargin(margin);
    capsuleObject_.setCollisionShape(&capsule_);
    boxObject_.setCollisionShape(&box_);
  }

  void Place(const Pose& capsule, const Pose& box) {
    capsuleObject_.setWorldTransform(btTransform(capsule.turn, capsule.at));
    boxObject_.setWorldTransform(btTransform(box.turn, box.at));
  }

  // The contact each algorithm puts in the manifold for the placed pair.
  std::optional<Seen> Gjk(bool boxFirst) { return Run(gjk_, boxFirst); }
  std::optional<Seen> Closed(bool boxFirst) { return Run(closed_, boxFirst); }

  btScalar Threshold() const {
    // As the dispatcher makes a manifold for the two.
    return std::min(capsule_.getContactBreakingThreshold(gContactBreakingThreshold),
                    box_.getContactBreakingThreshold(gContactBreakingThreshold));
  }
  btScalar Rounding() const { return capsule_.getRadius() + box_.getMargin(); }

  // The closed form's contact is exact: the shapes are apart (or overlap) by
  // its distance along its normal, its points lie on the two surfaces, and
  // along Bullet's normal they are no further apart than along it; Bullet's
  // distance is within its own accuracy, and so is its normal where it
  // comes from GJK.
  void Check(const Seen& got, const Seen& want) {
    const bool core = got.distance < -Rounding();
    EXPECT_NEAR(Separation(got.normal), got.distance, kExact) << "along the normal " << Str(got.normal);
    EXPECT_NEAR(ToCore(got.onBox), box_.getMargin(), kExact) << "the point on the box " << Str(got.onBox);
    EXPECT_NEAR(ToSegment(got.onCapsule), capsule_.getRadius(), kExact) << "the point on the capsule " << Str(got.onCapsule);
    EXPECT_NEAR((got.onCapsule - got.onBox).dot(got.normal), got.distance, kExact);
    EXPECT_LE(Separation(want.normal), got.distance + kExact) << "Bullet's normal " << Str(want.normal);
    EXPECT_NEAR(got.distance, want.distance, core ? kDistanceIn : kDistanceOut);
    if (!core) {
      EXPECT_GT(got.normal.dot(want.normal), kNormalCosOut) << Str(got.normal) << " against Bullet's " << Str(want.normal);
    }
  }

 private:
  std::optional<Seen> Run(Dispatch& d, bool boxFirst) {
    const std::optional<Point> p =
        boxFirst ? d.Test(boxObject_, capsuleObject_) : d.Test(capsuleObject_, boxObject_);
    if (!p) return std::nullopt;
    if (boxFirst) return Seen{-p->normal, p->onA, p->onB, p->distance};
    return Seen{p->normal, p->onB, p->onA, p->distance};
  }

  // The capsule's least reach along n less the box's greatest: the gap
  // between them along n, negative where their shadows on n overlap.
  btScalar Separation(const btVector3& n) const {
    const btTransform& c = capsuleObject_.getWorldTransform();
    const btTransform& b = boxObject_.getWorldTransform();
    const btScalar capsuleLow = n.dot(c.getOrigin()) - capsule_.getHalfHeight() * std::abs(n.dot(c.getBasis().getColumn(1))) -
                                capsule_.getRadius();
    const btVector3 e = box_.getHalfExtentsWithoutMargin();
    btScalar boxHigh = n.dot(b.getOrigin()) + box_.getMargin();
    for (int i = 0; i < 3; ++i) boxHigh += e[i] * std::abs(n.dot(b.getBasis().getColumn(i)));
    return capsuleLow - boxHigh;
  }
  btScalar ToCore(const btVector3& p) const {
    const btVector3 local = boxObject_.getWorldTransform().invXform(p);
    const btVector3 e = box_.getHalfExtentsWithoutMargin();
    btVector3 clamped = local;
    for (int i = 0; i < 3; ++i) clamped[i] = std::clamp(local[i], -e[i], e[i]);
    return (local - clamped).length();
  }
  btScalar ToSegment(const btVector3& p) const {
    const btTransform& c = capsuleObject_.getWorldTransform();
    const btVector3 half = c.getBasis().getColumn(1) * capsule_.getHalfHeight();
    const btVector3 start = c.getOrigin() - half, along = 2.0f * half;
    const btScalar t = std::clamp((p - start).dot(along) / along.length2(), btScalar(0), btScalar(1));
    return (p - (start + t * along)).length();
  }

  btCapsuleShape capsule_;  // along y
  btBoxShape box_;
  btCollisionObject capsuleObject_, boxObject_;
  Dispatch gjk_{false}, closed_{true};
};

// A limb-sized capsule (radius 0.1, 0.6 between the caps' centres) against
// a board block (a unit cube, margin 0.04: its core reaches 0.46).
TEST(CapsuleBoxTest, MatchesBulletsConvexTestOnATableOfPoses) {
  CapsuleBox pair(0.1f, 0.6f, btVector3(0.5f, 0.5f, 0.5f), 0.04f);
  const btScalar t = pair.Threshold();
  ASSERT_GT(t, 0.004f);
  const Pose box{{0, 0, 0}};
  const Pose turned{{0.2f, -0.1f, 0.3f}, Turn(1, 2, 3, 37)};
  auto onTurned = [&](const btVector3& at, const btVector3& axis) {
    return Along(turned.at + quatRotate(turned.turn, at), quatRotate(turned.turn, axis));
  };
  const btVector3 up(0, 1, 0), x(1, 0, 0), z(0, 0, 1);
  // Touching: standing on the top face at a centre height of 0.9, lying on
  // it at 0.6; across the edge along z with the centre 0.14 out from the
  // core's edge along the diagonal; an end 0.14 out from a corner.
  const btScalar diagonal = 0.46f + 0.14f * std::sqrt(0.5f);
  const btVector3 corner = btVector3(0.46f, 0.46f, 0.46f) + 0.14f * btVector3(1, 1, 1).normalized();
  const btVector3 leaning = btVector3(1, 1.3f, 0.8f).normalized();
  struct Case {
    const char* name;
    Pose capsule, box;
    bool reported;
  };
  const Case cases[] = {
      {"standing on the face, touching", Along({0.1f, 0.9f, -0.2f}, up), box, true},
      {"standing on the face, sunk 3 cm", Along({0.1f, 0.87f, -0.2f}, up), box, true},
      {"standing, apart within the threshold", Along({0.1f, 0.9f + 0.5f * t, -0.2f}, up), box, true},
      {"standing, apart beyond the threshold", Along({0.1f, 0.9f + 2.0f * t, -0.2f}, up), box, false},
      {"lying on the face, one end lower", Along({0.05f, 0.59f, 0.1f}, {1, 0.03f, 0.01f}), box, true},
      {"lying on the face, parallel", Along({0.05f, 0.59f, 0.1f}, x), box, true},
      {"lying over the edge, half off", Along({0.55f, 0.595f, 0.0f}, {1, -0.05f, 0}), box, true},
      {"lying beside a side face, sunk", Along({0.57f, 0.0f, 0.05f}, {0, 1, 0.07f}), box, true},
      {"across the edge, touching", Along({diagonal, diagonal, 0.1f}, {-1, 1, 0.001f}), box, true},
      {"across the edge, sunk 2 cm", Along({diagonal - 0.014f, diagonal - 0.014f, 0.1f}, {-1, 1, 0.1f}), box, true},
      {"an end on the corner, sunk 1 cm", Along(corner - 0.01f * btVector3(1, 1, 1).normalized() + 0.3f * leaning, leaning), box, true},
      {"an end past the corner, apart", Along(corner + 0.05f * btVector3(1, 1, 1).normalized() + 0.3f * leaning, leaning), box, false},
      {"segment inside under the top face", Along({0.07f, 0.4f, -0.05f}, {1, 0, 0.35f}), box, true},
      {"segment through the box, upright", Along({0.3f, 0.1f, 0.12f}, {0, 1, 0.08f}), box, true},
      {"segment through the box, diagonal", Along({0.2f, 0.3f, 0.35f}, {1, 1, 0.2f}), box, true},
      {"segment cutting the core's edge", Along({0.44f, 0.44f, 0.1f}, {1, -1, 0.05f}), box, true},
      {"turned box, standing on its face", onTurned({0.1f, 0.88f, 0.0f}, {0.1f, 1, 0}), turned, true},
      {"turned box, across its edge", onTurned({diagonal - 0.01f, diagonal - 0.01f, 0.0f}, {-1, 1, 0.2f}), turned, true},
      {"turned box, through it", onTurned({-0.2f, 0.1f, 0.3f}, {0.3f, 1, -0.2f}), turned, true},
      {"turned box, far", Along({3, 3, 3}, up), turned, false},
  };
  for (const Case& c : cases) {
    pair.Place(c.capsule, c.box);
    for (const bool boxFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (boxFirst ? " (box first)" : " (capsule first)"));
      const std::optional<Seen> want = pair.Gjk(boxFirst), got = pair.Closed(boxFirst);
      ASSERT_EQ(want.has_value(), c.reported) << "the case's premise, by Bullet";
      ASSERT_EQ(got.has_value(), want.has_value());
      if (got) pair.Check(*got, *want);
    }
  }
}

// Random poses about a turned floor tile (margin 0.02) and a long capsule,
// many of them through the tile's core. Near the threshold the two may fall
// on either side of it by their rounding.
TEST(CapsuleBoxTest, MatchesBulletsConvexTestOnRandomPoses) {
  CapsuleBox pair(0.08f, 0.5f, btVector3(0.5f, 0.1f, 0.5f), 0.02f);
  const btScalar t = pair.Threshold();
  std::mt19937 rng(20);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  const Pose box{{0.3f, -0.2f, 0.1f}, Turn(0.2f, 1, 0.1f, 25)};
  int compared = 0, core = 0;
  for (int i = 0; i < 3000; ++i) {
    const btVector3 offset(0.8f * u(rng), 0.45f * u(rng), 0.8f * u(rng));
    pair.Place({box.at + quatRotate(box.turn, offset), Turn(u(rng), u(rng), u(rng), 180.0f * u(rng))}, box);
    const bool boxFirst = i % 2 == 1;
    const std::optional<Seen> want = pair.Gjk(boxFirst), got = pair.Closed(boxFirst);
    if (!want && !got) continue;
    SCOPED_TRACE("pose " + std::to_string(i));
    if (want.has_value() != got.has_value()) {
      EXPECT_NEAR(want ? want->distance : got->distance, t, kDistanceOut) << "only one reports a contact";
      continue;
    }
    ++compared;
    core += got->distance < -pair.Rounding();
    pair.Check(*got, *want);
  }
  EXPECT_GT(compared, 500) << "the sweep reaches the box";
  EXPECT_GT(core, 100) << "and goes through its core";
}

}  // namespace

namespace PhysicsTests {

// Limbs (radius 0.1, 0.8 from end to end) fall onto a floor of unit blocks,
// flat across a seam between two and tumbling: they come to lie on its top,
// neither sinking into it nor jittering on it.
TEST_F(PhysicsTest, CapsulesComeToRestOnAFloorOfBoxes) {
  for (int x = -2; x <= 2; ++x)
    for (int z = -2; z <= 2; ++z) StaticBox("Block", {x, -0.5f, z}, {1, 1, 1});
  struct Drop {
    glm::vec3 at;
    glm::quat turn;
  };
  const Drop drops[] = {
      {{0.0f, 1.0f, 0.5f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0))},
      {{0.5f, 1.0f, -1.0f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))},
      {{-1.2f, 1.5f, 1.0f}, glm::angleAxis(glm::radians(50.0f), glm::normalize(glm::vec3(1, 0, 1)))},
  };
  std::vector<Rigidbody*> bodies;
  for (const Drop& d : drops) {
    GameObject* limb = Make("Limb", d.at);
    limb->GetTransform().SetRotation(d.turn);
    limb->AddComponent<CapsuleCollider>(0.1f, 0.8f, 1);
    auto* rb = limb->AddComponent<Rigidbody>();
    rb->SetAngularDrag(2.0f);  // a capsule rolls for ever without
    bodies.push_back(rb);
  }
  Steps(250);
  std::vector<float> low(bodies.size(), 1e9f), high(bodies.size(), -1e9f);
  for (int s = 0; s < 50; ++s) {
    Steps(1);
    for (size_t i = 0; i < bodies.size(); ++i) {
      const float y = bodies[i]->GetTransform().Position().y;
      low[i] = std::min(low[i], y);
      high[i] = std::max(high[i], y);
    }
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE("drop " + std::to_string(i));
    EXPECT_NEAR(low[i], 0.1f, 0.02f) << "it lies on the blocks' top";
    EXPECT_LT(high[i] - low[i], 1e-3f) << "and stays there";
    EXPECT_LT(glm::length(bodies[i]->Velocity()), 0.02f);
  }
}

}  // namespace PhysicsTests
