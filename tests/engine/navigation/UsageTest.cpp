// The module's documented example (the Usage block atop
// engine/navigation/Navigation.h), word for word, and what it must do.
#include "engine/navigation/Navigation.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class NavigationUsageTest : public TestSupport::EngineTest {};

TEST_F(NavigationUsageTest, DocumentedExample) {
  NavMeshGeometry g;
  g.AddBox({-5, -0.1f, -5}, {5, 0, 5});   // floor
  g.AddBox({-1, 0, -3}, {1, 1, 3});       // a wall
  NavMesh::Build(g);
  NavMeshPath path;
  NavMesh::CalculatePath({-3, 0, 0}, {3, 0, 0}, NavMesh::AllAreas, path);  // around the wall
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u) << "a straight line would cross the wall";
  EXPECT_NEAR(glm::distance(path.corners.front(), glm::vec3(-3, 0, 0)), 0.0f, 0.1f);
  EXPECT_NEAR(glm::distance(path.corners.back(), glm::vec3(3, 0, 0)), 0.0f, 0.1f);
  for (size_t i = 1; i + 1 < path.corners.size(); ++i)
    EXPECT_GE(std::abs(path.corners[i].z), 3.0f) << "every turn is past one end of the wall";
}

}  // namespace
