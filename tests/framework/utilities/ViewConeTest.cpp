// The view cone: its fixed budget of points, the outline with and without
// walls, and what it can see.
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "framework/utilities/ViewCone.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;
using Halvik::ViewCone::ViewCone;

// The walls and the cone's mask share this layer; a wall on a layer outside the mask would not
// block the view.
constexpr int kWalls = 8;

class ViewConeTest : public TestSupport::EngineTest {
 protected:
  // A guard at the origin looking along +z (yaw 0), its mesh on a child.
  ViewCone* MakeCone(float angle = 90.0f, float resolution = 0.5f, float awareness = 0.1f) {
    GameObject* guard = GameObject::Create("Guard");
    // The guard stays inactive until the settings and the mesh child are in place, so the cone
    // first becomes active with its final values.
    guard->SetActive(false);
    auto* cone = guard->AddComponent<ViewCone>();
    cone->viewAngle = angle;
    cone->viewDistance = 6.0f;
    cone->awarenessRadius = 1.5f;
    cone->meshResolution = resolution;
    cone->awarenessMeshResolution = awareness;
    cone->edgeResolveIteration = 6;
    cone->edgeDistanceThreshold = 0.5f;
    cone->setLayerMask(LayerMask(kWalls));
    cone->m_Filter = GameObject::Create("ViewMesh", &guard->GetTransform())->AddComponent<MeshRenderer>();
    guard->SetActive(true);
    return cone;
  }
  // The size is the full extent: a depth of 0.4 centred at z = 3.2 spans 3.0 to 3.4.
  static GameObject* Wall(glm::vec3 center, glm::vec3 size) {
    GameObject* w = GameObject::Create("Wall");
    w->SetLayer(kWalls);
    w->GetTransform().SetPosition(center);
    w->AddComponent<BoxCollider>(size);
    return w;
  }
};

TEST_F(ViewConeTest, TheBudgetComesFromTheRoundedStepCounts) {
  // Steps are angle x resolution, and awareness steps are (360 - angle) x awareness resolution: 90
  // x 0.5 = 45 and 270 x 0.1 = 27. The vertex count is awareness steps + 3 x steps + 3, and halves
  // round to the even number.
  struct Case {
    float angle, resolution, awareness;
    int steps, awarenessSteps, vertices;
  } cases[] = {
      {90, 0.5f, 0.1f, 45, 27, 165},  // 27 + 135 + 3
      {5, 0.5f, 0.0f, 2, 0, 9},       // 2.5 rounds down to the even 2
      {7, 0.5f, 0.0f, 4, 0, 15},      // 3.5 rounds up to the even 4
      {90, 0.5f, 0.01f, 45, 3, 141},  // 2.7 rounds to 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " x " << c.resolution);
    ViewCone* cone = MakeCone(c.angle, c.resolution, c.awareness);
    Frames(2);
    EXPECT_EQ(cone->StepCount(), c.steps);
    EXPECT_EQ(cone->AwarenessStepCount(), c.awarenessSteps);
    EXPECT_EQ(cone->VertexCount(), c.vertices);
    // Each vertex except the centre comes from one view point, so 165 vertices need 164 points.
    EXPECT_EQ(cone->ViewPoints().size(), static_cast<size_t>(c.vertices - 1));
    // A fan round the centre has one triangle between each two neighbouring points: 164 points
    // give 163 triangles, or 489 indices.
    EXPECT_EQ(cone->Triangles().size(), static_cast<size_t>(3 * (c.vertices - 2)));
    ASSERT_TRUE(cone->ViewMesh());
    EXPECT_EQ(cone->ViewMesh()->Vertices().size(), static_cast<size_t>(c.vertices));
    EXPECT_EQ(cone->ViewMesh()->TriangleCount(), static_cast<size_t>(c.vertices - 2));
    // The cone is removed at once so that it does not keep updating during the next case.
    GameObject::DestroyImmediate(cone->GetGameObject());
  }
}

TEST_F(ViewConeTest, WithoutObstaclesTheOutlineIsTwoArcs) {
  ViewCone* cone = MakeCone();
  cone->GetTransform().SetEulerAngles({0, 30, 0});
  Frames(2);
  const auto& pts = cone->ViewPoints();
  // Cone: point 0, then three equal points per step on the arc at viewDistance.
  for (int i = 0; i <= 45; ++i) {
    // 90 degrees over 45 steps is 2 degrees per step, so the arc runs from -15 to 75 degrees. Yaw
    // 0 looks along +z, hence sine for x and cosine for z.
    const float a = glm::radians(30.0f - 45.0f + 2.0f * static_cast<float>(i));
    const glm::vec3 expected = glm::vec3(std::sin(a), 0, std::cos(a)) * 6.0f;
    // Step 0 owns point 0 alone and step i owns points 3i - 2 to 3i: step 1 has 1 to 3, and step
    // 45 has 133 to 135.
    for (int k = i == 0 ? 0 : 3 * i - 2; k <= 3 * i; ++k) {
      EXPECT_NEAR(glm::distance(pts[static_cast<size_t>(k)], expected), 0.0f, 1e-4f) << "point " << k;
    }
  }
  // Awareness: 28 points at the radius, from the cone's right edge round to its left edge.
  for (int j = 0; j <= 27; ++j) {
    // The cone uses points 0 to 135, so the awareness arc starts at 136 and ends at 163.
    const glm::vec3 p = pts[static_cast<size_t>(136 + j)];
    EXPECT_NEAR(glm::length(p), 1.5f, 1e-4f);
  }
  // Dividing by each radius leaves plain directions, which can be compared although the arcs
  // differ in size.
  const glm::vec3 last = pts.back() / 1.5f, first = pts.front() / 6.0f;
  EXPECT_NEAR(glm::distance(last, first), 0.0f, 1e-4f) << "the arc ends at the cone's start angle";
  // Mesh vertices are local: the guard's turn is taken out.
  const glm::vec3 v1 = cone->Vertices()[1];
  // Vertex 1 is view point 0, at -15 degrees in the world; without the guard's 30 degrees it lies
  // at -45.
  EXPECT_NEAR(std::atan2(v1.x, v1.z), glm::radians(-45.0f), 1e-4f);
  EXPECT_EQ(cone->Vertices()[0], glm::vec3(0.0f));
}

TEST_F(ViewConeTest, AWallClipsTheConeAndItsEdgesAreRefined) {
  ViewCone* cone = MakeCone();
  // Covers the right half of the cone at z = 3.
  Wall({2.5f, 0, 3.2f}, {5, 2, 0.4f});
  Frames(2);
  int clipped = 0;
  for (const glm::vec3& p : cone->ViewPoints()) {
    EXPECT_LE(glm::length(p), 6.0f + 1e-3f);
    // The limit of 0.3 skips points near the wall's edge, and 1.6 leaves out the awareness arc at
    // radius 1.5.
    if (p.x > 0.3f && glm::length(p) > 1.6f) {
      EXPECT_NEAR(p.z, 3.0f, 1e-3f) << "a clipped point lies on the wall's face";
      ++clipped;
    }
  }
  EXPECT_GT(clipped, 20);
  // The edge at x = 0 on the wall's face: bisection brings both sides close to it.
  const auto edge = cone->LastEdge();
  // Unrefined, the open ray at -1 degree would end at x = -6 x sin(1 degree), about -0.105, which
  // is outside the tolerance of 0.1.
  EXPECT_NEAR(edge.pointA.x, 0.0f, 0.1f);
  EXPECT_NEAR(edge.pointB.x, 0.0f, 0.1f);
  EXPECT_EQ(cone->ViewPoints().size(), 164u) << "the budget is fixed, wall or not";
}

TEST_F(ViewConeTest, CanSee) {
  ViewCone* cone = MakeCone();
  // The near-edge point (2.7, 0, 3) lies at about 42 degrees, inside the half angle of 45. The
  // point (4, 0, 1) lies at about 76 degrees and 4.1 away, outside both the cone and the awareness
  // radius.
  struct Case {
    const char* what;
    glm::vec3 p;
    bool seen;
  } cases[] = {
      {"straight ahead at exactly the view distance", {0, 0, 6}, true},
      {"just beyond it", {0, 0, 6.01f}, false},
      {"inside the cone near its edge", {2.7f, 0, 3}, true},
      {"outside the cone, beyond awareness", {4, 0, 1}, false},
      {"behind, inside the awareness radius", {0, 0, -1.2f}, true},
      {"behind, just outside the awareness radius", {0, 0, -1.6f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(cone->canSee(c.p), c.seen) << c.what;

  Wall({0, 0, 4.5f}, {1, 2, 0.2f});
  EXPECT_FALSE(cone->canSee(glm::vec3(0, 0, 5))) << "ahead, behind a wall";
  EXPECT_TRUE(cone->canSee(glm::vec3(0, 0, 4))) << "ahead, in front of the wall";
  // This wall spans x from 0.9 to 1.1. The point behind it is about 1.39 from the guard, within
  // the radius of 1.5, so the wall alone must hide it.
  Wall({1, 0, -0.5f}, {0.2f, 2, 2});
  EXPECT_FALSE(cone->canSee(glm::vec3(1.3f, 0, -0.5f))) << "behind a wall inside the awareness radius";
  EXPECT_FALSE(cone->canSee(glm::vec3(0, 0, 7))) << "the view distance bounds awareness too";
}

TEST_F(ViewConeTest, CanSeeAnObjectOnlyWhileBothAreActive) {
  ViewCone* cone = MakeCone();
  GameObject* target = GameObject::Create("Target");
  target->GetTransform().SetPosition({0, 0, 3});
  Frames(1);
  EXPECT_TRUE(cone->canSee(target));
  target->SetActive(false);
  EXPECT_FALSE(cone->canSee(target)) << "inactive in the hierarchy";
  target->SetActive(true);
  // The active switch affects the object form of canSee; the position form below ignores it.
  cone->setAsActive(false);
  EXPECT_FALSE(cone->canSee(target));
  EXPECT_TRUE(cone->canSee(target->GetTransform().Position())) << "the position form still answers";
  cone->setAsVisible(false);
  EXPECT_FALSE(cone->m_Filter->GetGameObject()->ActiveSelf());
  // The version is read after hiding, so a rebuild in the next two frames would show as a change.
  const uint64_t version = cone->ViewMesh()->Version();
  Frames(2);
  EXPECT_EQ(cone->ViewMesh()->Version(), version) << "no rebuild while hidden";
}

}  // namespace
