// Ray and line casts: masks, nearest-hit order, triggers, hits on a body's
// compound children, rays that start inside, and colliders seen before any step.
#include "tests/engine/physics/PhysicsFixture.h"

namespace PhysicsTests {

class QueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    // The base set-up resets the engine's statics, so it has to come before the objects are made.
    PhysicsTest::SetUp();
    // Boxes of edge 1 along +x at 2, 5 and 8, on layers 0, 1, 2; a trigger at 1.
    near_ = StaticBox("Near", {2, 0, 0}, glm::vec3(1), 0);
    mid_ = StaticBox("Mid", {5, 0, 0}, glm::vec3(1), 1);
    far_ = StaticBox("Far", {8, 0, 0}, glm::vec3(1), 2);
    zone_ = Make("Zone", {1, 0, 0}, 0);
    // The trigger spans x 0.8 to 1.2, in front of Near, so a ray along +x that asks for triggers
    // meets it first.
    zone_->AddComponent<SphereCollider>(0.2f)->SetIsTrigger(true);
  }
  GameObject *near_, *mid_, *far_, *zone_;
};

// One ray from the origin along +x. Because of that start and direction, distance is also the x of
// the expected hit point; it is not read when expected is null.
struct RayCase {
  const char* name;
  float maxDistance;
  uint32_t mask;
  QueryTriggers triggers;
  const char* expected;  // null: no hit
  float distance;
};

class RayTableTest : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTableTest, NearestHitUnderMaskAndReach) {
  const RayCase& c = GetParam();
  auto hit = Physics::Raycast({0, 0, 0}, {1, 0, 0}, c.maxDistance, c.mask, c.triggers);
  if (!c.expected) {
    // The streamed name is evaluated only when the check fails, and then hit holds a value to
    // read.
    EXPECT_FALSE(hit.has_value()) << hit->collider->GetGameObject()->Name();
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->GetGameObject()->Name(), c.expected);
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit->point.x, c.distance, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f) << "the face turned to the ray";
  // The boxes carry a collider but no Rigidbody, so the hit has no body to name.
  EXPECT_EQ(hit->rigidbody, nullptr);
}

// Near's face at 1.5 lies between the reaches 1.4 and 1.6, which pins the cut-off. ~LayerMask(0)
// drops only Near's layer and leaves Mid at 5 - 0.5 = 4.5.
INSTANTIATE_TEST_SUITE_P(
    Rays, RayTableTest,
    ::testing::Values(RayCase{"AllLayers", Physics::kInfinity, kAllLayers, QueryTriggers::Ignore, "Near", 1.5f},
                      RayCase{"SkipsMaskedLayer", Physics::kInfinity, ~LayerMask(0), QueryTriggers::Ignore, "Mid", 4.5f},
                      RayCase{"OnlyFarLayer", Physics::kInfinity, LayerMask(2), QueryTriggers::Ignore, "Far", 7.5f},
                      RayCase{"TooShort", 1.4f, kAllLayers, QueryTriggers::Ignore, nullptr, 0},
                      RayCase{"JustLongEnough", 1.6f, kAllLayers, QueryTriggers::Ignore, "Near", 1.5f},
                      RayCase{"NoLayer", Physics::kInfinity, 0u, QueryTriggers::Ignore, nullptr, 0},
                      RayCase{"TriggersAsked", Physics::kInfinity, kAllLayers, QueryTriggers::Collide, "Zone", 0.8f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RaycastAllIsNearestFirst) {
  std::vector<RaycastHit> hits;
  // Three hits and not four: with the default arguments Zone is left out.
  ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, hits), 3u);
  EXPECT_EQ(hits[0].collider->GetGameObject(), near_);
  EXPECT_EQ(hits[1].collider->GetGameObject(), mid_);
  EXPECT_EQ(hits[2].collider->GetGameObject(), far_);
  // From the far side the order turns round.
  ASSERT_EQ(Physics::RaycastAll({20, 0, 0}, {-1, 0, 0}, hits, Physics::kInfinity, kAllLayers, QueryTriggers::Collide), 4u);
  // The same vector held Near at index 0 before, so Far here also shows that a query replaces old
  // results.
  EXPECT_EQ(hits[0].collider->GetGameObject(), far_);
  EXPECT_EQ(hits[3].collider->GetGameObject(), zone_);
  // A reach of 5 takes in Near at 1.5 and Mid at 4.5 but not Far at 7.5; the mask then drops Mid,
  // which leaves one.
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, hits, 5.0f, ~LayerMask(1)), 1u);
}

TEST_F(QueryTest, LinecastStopsAtItsEnd) {
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {1.4f, 0, 0}).has_value());
  // The start at 6 is in the gap between Mid and Far. Going towards -x, the line meets Mid's face
  // at 5.5, hence the distance 0.5 and a normal along +x.
  auto hit = Physics::Linecast({6, 0, 0}, {0, 0, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->GetGameObject(), mid_) << "from inside Mid's gap the nearest is Mid's back face";
  EXPECT_NEAR(hit->distance, 0.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, 1.0f, 1e-3f);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
  // The ray starts at Near's centre. Its way out through the face at 2.5 does not count as a hit
  // either, so the next box answers.
  auto hit = Physics::Raycast({2, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->GetGameObject(), mid_);
}

TEST_F(QueryTest, DisabledAndMovedCollidersAsTheQuerySeesThem) {
  near_->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0})->collider->GetGameObject(), mid_) << "disabled at once";
  near_->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0})->collider->GetGameObject(), near_) << "back before any step";
  near_->GetTransform().SetPosition({2, 5, 0});
  Steps(1);
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0})->collider->GetGameObject(), mid_) << "moved with the step";
  // Near's old place is empty now and its lower face is at y 4.5, so this upward ray proves that
  // it moved and did not just vanish.
  EXPECT_EQ(Physics::Raycast({2, 0, 0}, {0, 1, 0})->collider->GetGameObject(), near_);
}

// A body's colliders form one compound: the hit names the child reached, and
// each child keeps its own object's layer for masks.
TEST_F(QueryTest, HitOnACompoundChildNamesThatColliderAndItsBody) {
  GameObject* body = Make("Body", {0, 0, 4});
  body->AddComponent<BoxCollider>(glm::vec3(1));
  auto* rb = body->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* arm = GameObject::Create("Arm", &body->GetTransform());
  // The unrotated parent stands at z 4, so the arm's centre is at world z 6, between the ray's
  // start and the body.
  arm->GetTransform().SetLocalPosition({0, 0, 2});
  arm->GetTransform().SetLocalScale(glm::vec3(2));
  arm->SetLayer(5);
  arm->AddComponent<SphereCollider>(0.25f);

  auto hit = Physics::Raycast({0, 0, 10}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->GetGameObject(), arm);
  EXPECT_EQ(hit->rigidbody, rb);
  EXPECT_NEAR(hit->distance, 10 - 6 - 0.5f, 1e-3f) << "scale 2 doubles the radius";
  // Without layer 5 the ray passes through the arm to the body's own box, still on layer 0, whose
  // face is at z 4.5.
  hit = Physics::Raycast({0, 0, 10}, {0, 0, -1}, Physics::kInfinity, ~LayerMask(5));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->GetGameObject(), body);
  EXPECT_NEAR(hit->distance, 10 - 4 - 0.5f, 1e-3f);
}

}  // namespace PhysicsTests
