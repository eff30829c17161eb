// The shipped pack as a player meets it: ideas that matter where they first
// appear, nothing playable hidden from any camera, and worlds of twelve that
// random swiping gets through less and less often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/LevelLoader.h"
#include "game/flow/TemplateCatalogue.h"
#include "tools/ostra-levels/LevelMeasures.h"

namespace {

using namespace Halvik::Ostra;
using namespace Halvik::Ostra::Tools;

constexpr size_t kWorld = 12;
constexpr double kLaterWorldsMost = 0.10;  // after the first world
constexpr double kLastWorldBelow = 0.02;

// Measured once for every test of the suite: building and looking at every
// level takes most of the suite's time.
class ShippedPackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterGameClasses();
    const TemplateCatalogue catalogue = TemplateCatalogue::Load(std::string(OSTRA_SOURCE_DIR) + "/assets/templates.json");
    const LevelCollection pack = LevelLoader(catalogue).LoadPack(std::string(OSTRA_SOURCE_DIR) + "/assets/levels/pack.json");
    reports_ = new std::vector<LevelReport>();
    for (const auto& level : pack.LevelList) reports_->push_back(MeasureLevel(*level));
  }
  static void TearDownTestSuite() {
    delete reports_;
    reports_ = nullptr;
  }
  static std::string Title(size_t i) { return std::to_string(i + 1) + " " + (*reports_)[i].name; }
  static std::vector<LevelReport>* reports_;
};

std::vector<LevelReport>* ShippedPackTest::reports_ = nullptr;

TEST_F(ShippedPackTest, HoldsWholeWorldsAndNothingAPackMustNotHave) {
  ASSERT_GE(reports_->size(), 10 * kWorld);
  EXPECT_EQ(reports_->size() % kWorld, 0u);
  // Hidden cells (the end above all), ideas met first where they are not
  // needed, levels without a route or with a gem on none.
  for (const std::string& problem : PackProblems(*reports_)) ADD_FAILURE() << problem;
  for (const LevelReport& r : *reports_) {
    ASSERT_TRUE(r.view) << r.file;
    EXPECT_GT(r.view->placements, 3) << r.file << ": every camera style and follow mode";
  }
}

TEST_F(ShippedPackTest, RandomSwipingWinsLessOftenLevelByLevelThroughEachWorld) {
  const size_t worlds = reports_->size() / kWorld;
  ASSERT_GE(worlds, 2u);
  for (size_t i = 0; i < worlds * kWorld; ++i) {
    const double share = (*reports_)[i].measures.randomWin;
    EXPECT_GT(share, 0.0) << Title(i);
    if (i >= kWorld) {
      EXPECT_LE(share, kLaterWorldsMost) << Title(i);
    }
    if (i >= (worlds - 1) * kWorld) {
      EXPECT_LT(share, kLastWorldBelow) << Title(i);
    }
    if (i % kWorld) {
      EXPECT_LT(share, (*reports_)[i - 1].measures.randomWin) << Title(i) << " is no harder than the level before";
    }
  }
}

}  // namespace
