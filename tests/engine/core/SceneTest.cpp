/*
 * Checks scene loading: what a reload destroys and what it keeps, holding back an asynchronous
 * load, and asking for an index nobody registered. Each of the two registered scenes builds one
 * named object carrying a Counter, so Find shows which scene was built and g_destroyed how many
 * such objects went. A load is requested first and carried out by a frame, so the tests run Frames
 * before they look.
 */
#include <vector>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

int g_destroyed = 0;
class Counter : public Component {
 public:
  void OnDestroy() override { ++g_destroyed; }
};

class SceneTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The count is global and outlives a test, so it starts afresh here.
    g_destroyed = 0;
    SceneManager::Register(0, "Zero", [](Scene&) { GameObject::Create("in-zero")->AddComponent<Counter>(); });
    SceneManager::Register(1, "One", [](Scene&) { GameObject::Create("in-one")->AddComponent<Counter>(); });
  }
};

TEST_F(SceneTest, ObjectsKeptAcrossALoadSurviveAndTheRestIsRebuilt) {
  std::string trace;
  Trace::CaptureTo(&trace);
  SceneManager::LoadScene(0);
  Frames(1);
  ASSERT_EQ(SceneManager::ActiveScene()->BuildIndex(), 0);
  GameObject* keeper = GameObject::Create("keeper");
  GameObject::Create("keeper-child", &keeper->GetTransform());
  GameObject::DontDestroyOnLoad(keeper);
  // The rebuilt object has the same name, so Find alone could not tell the old copy from the new
  // one.
  Ref<GameObject> old(SceneManager::Find("in-zero"));

  SceneManager::LoadScene(0);  // reload the same scene
  Frames(1);
  EXPECT_FALSE(old) << "the old copy is destroyed";
  // One Counter is gone, that of the old copy; keeper and its child carry none.
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_NE(SceneManager::Find("in-zero"), nullptr) << "a fresh copy is built";
  EXPECT_NE(SceneManager::Find("keeper-child"), nullptr) << "kept objects and their children survive";
  // One line of trace for each of the two loads.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2);
  EXPECT_NE(trace.find("\"ev\":\"scene_loaded\",\"index\":0"), std::string::npos);
}

TEST_F(SceneTest, HeldActivationWaitsAtNinetyPercent) {
  SceneManager::LoadScene(0);
  Frames(1);
  auto op = SceneManager::LoadSceneAsync(1);
  op->SetAllowSceneActivation(false);
  // A plain load is done after one frame, so ten frames at 0.9 show the wait is for permission,
  // not for work.
  Frames(10);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(SceneManager::ActiveScene()->BuildIndex(), 0);
  op->SetAllowSceneActivation(true);
  Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(SceneManager::ActiveScene()->BuildIndex(), 1);
  EXPECT_NE(SceneManager::Find("in-one"), nullptr);
  EXPECT_EQ(SceneManager::Find("in-zero"), nullptr);
}

TEST_F(SceneTest, AnUnknownBuildIndexLogsAndKeepsTheScene) {
  std::vector<std::string> errors;
  const int observer = Log::AddObserver([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Error) errors.emplace_back(t);
  });
  SceneManager::LoadScene(0);
  Frames(1);
  SceneManager::LoadScene(7);
  Frames(1);
  Log::RemoveObserver(observer);  // it writes into this test's frame
  EXPECT_EQ(SceneManager::ActiveScene()->BuildIndex(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("7"), std::string::npos);
}

}  // namespace
