#include "engine/navigation/Navigation.h"

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class NavigationTest : public TestSupport::EngineTest {
 protected:
  // A 10 x 10 floor with a wall across its middle from z = -5 to z = 3, so
  // the way from the left half to the right half runs round the wall's end.
  static NavMeshGeometry Room(bool withWall) {
    NavMeshGeometry g;
    g.AddBox({-5, -0.2f, -5}, {5, 0, 5});
    if (withWall) g.AddBox({-0.5f, 0, -5}, {0.5f, 2, 3});
    return g;
  }
  static float Length(const NavMeshPath& p) {
    float len = 0;
    for (size_t i = 1; i < p.corners.size(); ++i) len += glm::distance(p.corners[i - 1], p.corners[i]);
    return len;
  }
  // Whether the segment's ground track passes through the box [min, max] (x, z).
  static bool Crosses(glm::vec3 a, glm::vec3 b, glm::vec2 min, glm::vec2 max) {
    for (int i = 0; i <= 100; ++i) {
      const glm::vec3 p = glm::mix(a, b, static_cast<float>(i) / 100.0f);
      if (p.x > min.x && p.x < max.x && p.z > min.y && p.z < max.y) return true;
    }
    return false;
  }
};

TEST_F(NavigationTest, OpenFloorGivesTheStraightLine) {
  ASSERT_TRUE(NavMesh::Build(Room(false)));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 0}, {3, 0, 1}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_EQ(path.corners.size(), 2u);
  EXPECT_NEAR(Length(path), glm::distance(glm::vec3(-3, 0, 0), glm::vec3(3, 0, 1)), 0.05f);
}

TEST_F(NavigationTest, PathsGoRoundObstacles) {
  ASSERT_TRUE(NavMesh::Build(Room(true)));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, -2}, {3, 0, -2}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u) << "turns at the wall's end";
  for (size_t i = 1; i < path.corners.size(); ++i)
    EXPECT_FALSE(Crosses(path.corners[i - 1], path.corners[i], {-0.5f, -5}, {0.5f, 3})) << "segment " << i;
  // Round the end at z = 3 (plus the agent's radius): at least the two legs there and back.
  const float around = 2 * glm::distance(glm::vec2(-3, -2), glm::vec2(-0.5f, 3.2f));
  EXPECT_GT(Length(path), around);
  EXPECT_LT(Length(path), around + 2.0f);
}

TEST_F(NavigationTest, UnreachableTargetsAndMissingMeshes) {
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, NavMesh::AllAreas, path)) << "no mesh yet";

  NavMeshGeometry g = Room(false);
  g.AddBox({8, -0.2f, -1}, {10, 0, 1});  // an island out of reach
  ASSERT_TRUE(NavMesh::Build(g));
  ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 0}, {9, 0, 0}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  EXPECT_LT(path.corners.back().x, 5.0f) << "ends on the reachable side";

  EXPECT_FALSE(NavMesh::CalculatePath({-3, 0, 0}, {40, 0, 0}, NavMesh::AllAreas, path)) << "target off the mesh";
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(path.corners.empty());
  EXPECT_FALSE(NavMesh::CalculatePath({-3, 0, 0}, {3, 0, 0}, 0, path)) << "no area allowed";

  Statics::ResetAll();
  EXPECT_FALSE(NavMesh::HasMesh());
  EXPECT_FALSE(NavMesh::Build(NavMeshGeometry{}));
}

}  // namespace
