// What the camera shows of a built board follows the blocks' real meshes:
// raise the wall in front of the end and the end is hidden, sink it into the
// ground and the end shows whole.
#include "game/blocks/Block.h"
#include "game/flow/LevelLoader.h"
#include "game/solver/Visibility.h"
#include "tests/support/LevelSceneFixture.h"
#include "tools/ostra-levels/LevelMeasures.h"

namespace {

using namespace Halvik::Ostra;
using namespace Halvik::Ostra::Tools;

const std::string kLevels = std::string(OSTRA_SOURCE_DIR) + "/tests/data/levels/";

class VisibilityTest : public TestSupport::LevelSceneTest {
 protected:
  // Builds the level scene for the file; returns the solved board.
  std::pair<SolverBoard, Solution> StartLevel(const std::string& file) {
    ::Ostra::App::Options o;
    o.level = kLevels + file;
    std::string error;
    EXPECT_TRUE(::Ostra::App::RegisterGameScenes(o, error)) << error;
    Engine::SceneManager::LoadScene(0);
    Engine::SceneManager::ActivatePending();
    Frames(2);
    const TemplateCatalogue catalogue = TemplateCatalogue::Load(std::string(OSTRA_SOURCE_DIR) + "/assets/templates.json");
    const SolverBoard board = SolverBoard::FromLevel(*LevelLoader(catalogue).LoadLevel(o.level));
    return {board, Solve(board)};
  }
};

TEST_F(VisibilityTest, TheEndBehindAWallIsHiddenAsTheWallsMeshesStand) {
  const auto [board, solution] = StartLevel("end-behind-wall.json");
  ASSERT_TRUE(Level());
  Engine::Transform& wall = Level()->GetBlockAt(1, 2)->GetGameObject()->GetTransform();  // in front of the end at 1,1
  const glm::vec3 at = wall.LocalPosition();

  // Stretched and lifted, so its top stands high above the end whatever
  // height the wall's own mesh has.
  wall.SetLocalScale({1.0f, 8.0f, 1.0f});
  wall.SetLocalPosition(at + glm::vec3(0.0f, 4.0f, 0.0f));
  const Visibility tall = MeasureVisibility(board, solution);
  EXPECT_FALSE(tall.EndSeen());
  EXPECT_EQ(tall.end.seen, 0.0f) << tall.end.where;
  EXPECT_NE(tall.end.where.find("View"), std::string::npos) << tall.end.where;
  ASSERT_FALSE(tall.hidden.empty());
  EXPECT_EQ(tall.hidden.front().column, 1);
  EXPECT_EQ(tall.hidden.front().row, 1);
  // Every camera style and follow mode, the followed ones from several stops.
  EXPECT_GT(tall.placements, 3);
  EXPECT_EQ(tall.cells, 11);  // every open cell

  LevelReport report;
  report.name = "Tower";
  report.measures.solution = solution;
  report.view = tall;
  const auto problems = PackProblems({report});
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].rfind("1 Tower: the end 2,2 hidden (seen 0 %, ", 0), 0u) << problems[0];

  wall.SetLocalScale({1.0f, 1.0f, 1.0f});
  wall.SetLocalPosition(at - glm::vec3(0.0f, 2.0f, 0.0f));
  const Visibility sunk = MeasureVisibility(board, solution);
  EXPECT_EQ(sunk.end.seen, 1.0f) << sunk.end.where;
}

// Lower walls or a steeper camera only show more: a board with no wall in
// front of any cell shows every cell in every camera style.
TEST_F(VisibilityTest, AnOpenBoardShowsEveryCellFromEveryCamera) {
  const TemplateCatalogue catalogue = TemplateCatalogue::Load(std::string(OSTRA_SOURCE_DIR) + "/assets/templates.json");
  RegisterGameClasses();
  const LevelReport r = MeasureLevel(*LevelLoader(catalogue).LoadLevel(kLevels + "end-in-view.json"));
  ASSERT_TRUE(r.view);
  EXPECT_TRUE(r.view->AllSeen()) << r.view->hidden.front().column << "," << r.view->hidden.front().row << ": "
                                 << r.view->hidden.front().where;
  EXPECT_TRUE(r.view->EndSeen());
}

}  // namespace
