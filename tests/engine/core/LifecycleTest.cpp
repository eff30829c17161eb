#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

std::vector<std::string> g_calls;

class Recorder : public Component {
 public:
  explicit Recorder(std::string id) : id_(std::move(id)) {}
  void Awake() override { g_calls.push_back(id_ + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id_ + ".OnEnable"); }
  void Start() override {
    g_calls.push_back(id_ + ".Start@" + std::to_string(Time::FrameCount()));
    if (onStart) onStart();
  }
  void Update() override { g_calls.push_back(id_ + ".Update@" + std::to_string(Time::FrameCount())); }
  void LateUpdate() override { g_calls.push_back(id_ + ".LateUpdate"); }
  void FixedUpdate() override { g_calls.push_back(id_ + ".FixedUpdate"); }
  void OnDisable() override { g_calls.push_back(id_ + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id_ + ".OnDestroy"); }
  std::function<void()> onStart;

 private:
  std::string id_;
};

class LifecycleTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(LifecycleTest, CreationOrderIsAwakeOrderIsStartOrder) {
  GameObject::Create("a")->AddComponent<Recorder>("a");
  GameObject::Create("b")->AddComponent<Recorder>("b");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  g_calls.clear();
  Frames(1);
  // Frame 0: no physics step (first frame has no time), then Start, Update, LateUpdate.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start@0", "b.Start@0", "a.Update@0", "b.Update@0",
                                               "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsStartedLaterStillRunInCreationOrder) {
  // a and c wait inactive while b and d run; b goes, then c and a start
  // (in that order) in the same frame: every call keeps creation order.
  std::vector<GameObject*> o;
  for (const char* id : {"a", "b", "c", "d"}) {
    o.push_back(GameObject::Create(id));
    if (*id == 'a' || *id == 'c') o.back()->SetActive(false);
    o.back()->AddComponent<Recorder>(id);
  }
  Frames(1);
  GameObject::DestroyImmediate(o[1]);
  o[2]->SetActive(true);
  o[0]->SetActive(true);
  g_calls.clear();
  Frames(2);
  std::vector<std::string> calls;
  for (const std::string& c : g_calls)
    if (c.find("Awake") == std::string::npos && c.find("OnEnable") == std::string::npos) calls.push_back(c);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.Start@1", "a.Start@1", "a.Update@1", "c.Update@1", "d.Update@1",
                                             "a.LateUpdate", "c.LateUpdate", "d.LateUpdate", "a.FixedUpdate",
                                             "c.FixedUpdate", "d.FixedUpdate", "a.Update@2", "c.Update@2",
                                             "d.Update@2", "a.LateUpdate", "c.LateUpdate", "d.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectsCreatedInsideAStartStartInTheSameFrame) {
  auto* builder = GameObject::Create("builder")->AddComponent<Recorder>("builder");
  builder->onStart = [] {
    auto* child = GameObject::Create("block")->AddComponent<Recorder>("block");
    child->onStart = [] { GameObject::Create("gem")->AddComponent<Recorder>("gem"); };
  };
  g_calls.clear();
  Frames(1);
  const std::vector<std::string> expected{"builder.Start@0", "block.Awake", "block.OnEnable", "block.Start@0",
                                          "gem.Awake",       "gem.OnEnable", "gem.Start@0"};
  ASSERT_GE(g_calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + static_cast<long>(expected.size())), expected);
  // All three update in that frame too.
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "gem.Update@0"), g_calls.end());
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndDisableOnDeactivation) {
  GameObject* o = GameObject::Create("o");
  o->SetActive(false);
  o->AddComponent<Recorder>("o");
  Frames(1);
  EXPECT_TRUE(g_calls.empty()) << "no Awake or Start while inactive";
  o->SetActive(true);
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"o.Awake", "o.OnEnable", "o.Start@1", "o.Update@1", "o.LateUpdate"}));
  g_calls.clear();
  o->SetActive(false);
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"o.OnDisable"}));
}

TEST_F(LifecycleTest, FixedUpdateRunsOncePerPhysicsStepOnScaledTime) {
  GameObject::Create("p")->AddComponent<Recorder>("p");
  Frames(1);  // t = 0
  g_calls.clear();
  Frames(60);  // one second at the default step of 0.02 s: 50 steps
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "p.FixedUpdate"), 50);
  g_calls.clear();
  Time::SetScaleAndStep(0.1f, 0.002f);  // slow motion with a step that follows it
  Frames(60);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "p.FixedUpdate"), 50);
  g_calls.clear();
  Time::SetScaleAndStep(0.1f, 0.02f);  // slow motion without: 5 steps a second
  Frames(60);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "p.FixedUpdate"), 5);
}

TEST_F(LifecycleTest, DeferredDestroyWaitsForTheEndOfTheFrame) {
  GameObject* parent = GameObject::Create("parent");
  parent->AddComponent<Recorder>("parent");
  GameObject::Create("child", &parent->GetTransform())->AddComponent<Recorder>("child");
  Frames(1);
  g_calls.clear();
  GameObject::Destroy(parent);
  EXPECT_NE(SceneManager::Find("parent"), nullptr) << "still there until the frame ends";
  Frames(1);
  EXPECT_EQ(SceneManager::Find("parent"), nullptr);
  const std::vector<std::string> tail{"parent.OnDisable", "parent.OnDestroy", "child.OnDisable", "child.OnDestroy"};
  ASSERT_GE(g_calls.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(g_calls.end() - 4, g_calls.end()), tail);
}

TEST_F(LifecycleTest, DestroyWithDelayUsesScaledTime) {
  GameObject* o = GameObject::Create("late");
  Ref<GameObject> ref(o);
  GameObject::Destroy(o, 0.5f);
  Time::SetTimeScale(0.5f);
  Frames(45);  // 0.75 s real = 0.375 s scaled
  EXPECT_TRUE(ref);
  Frames(20);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateButKeepsItsStartForLater) {
  auto* r = GameObject::Create("r")->AddComponent<Recorder>("r");
  g_calls.clear();
  r->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(g_calls, std::vector<std::string>{"r.OnDisable"});
  g_calls.clear();
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnEnable", "r.Start@2", "r.Update@2", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAllChildrenAtOnceKeepsTheOrderAndSurvivesOnDestroyChanges) {
  // The children are torn down first to last and leave together afterwards;
  // an OnDestroy that destroys a sibling, adds a child or asks again must not
  // make anyone destroyed twice or leave a dead child attached.
  class Hook : public Recorder {
   public:
    using Recorder::Recorder;
    void OnDestroy() override {
      Recorder::OnDestroy();
      if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;
  };
  const size_t componentsBefore = Runtime::ComponentCount();
  GameObject* holder = GameObject::Create("holder");
  std::vector<Hook*> hooks;
  for (int i = 0; i < 5; ++i) {
    GameObject* c = GameObject::Create("c" + std::to_string(i), &holder->GetTransform());
    hooks.push_back(c->AddComponent<Hook>("c" + std::to_string(i)));
    GameObject::Create("g" + std::to_string(i), &c->GetTransform())->AddComponent<Recorder>("g" + std::to_string(i));
  }
  GameObject* c3 = hooks[3]->GetGameObject();
  hooks[1]->onDestroy = [&] { GameObject::DestroyImmediate(c3); };  // a later sibling, now
  hooks[2]->onDestroy = [&] {
    GameObject::DestroyChildrenImmediate(holder);  // asked again while under way
    GameObject::Create("late", &holder->GetTransform());
  };
  g_calls.clear();
  GameObject::DestroyChildrenImmediate(holder);
  const std::vector<std::string> expected{
      "c0.OnDisable", "c0.OnDestroy", "g0.OnDisable", "g0.OnDestroy",  //
      "c1.OnDisable", "c1.OnDestroy", "c3.OnDisable", "c3.OnDestroy", "g3.OnDisable", "g3.OnDestroy",
      "g1.OnDisable", "g1.OnDestroy",  //
      "c2.OnDisable", "c2.OnDestroy", "c4.OnDisable", "c4.OnDestroy", "g4.OnDisable", "g4.OnDestroy",
      "g2.OnDisable", "g2.OnDestroy"};
  EXPECT_EQ(g_calls, expected);
  ASSERT_EQ(holder->GetTransform().ChildCount(), 1u) << "only the child made during the teardown is left";
  EXPECT_EQ(holder->GetTransform().GetChild(0)->GetGameObject()->Name(), "late");
  EXPECT_EQ(holder->GetTransform().Children().Count(), holder->GetTransform().ChildCount());
  EXPECT_EQ(Runtime::ComponentCount(), componentsBefore);

}

}  // namespace

namespace {

// Rebuilds a board of n recorders named prefix + number under holder (a
// restart), first tearing down the one there: when asked, or from its next
// Update.
class Restarter : public Component {
 public:
  GameObject* holder = nullptr;
  int n = 0;
  std::string prefix, inUpdate;
  void Restart(const std::string& p) {
    GameObject::DestroyChildrenImmediate(holder);
    for (int i = 0; i < n; ++i)
      GameObject::Create(p, &holder->GetTransform())->AddComponent<Recorder>(p + std::to_string(i));
  }
  void Update() override {
    if (!inUpdate.empty()) Restart(inUpdate);
    inUpdate.clear();
  }
};

// The calls of one kind ("Start", "Update") made by the components whose
// names start with one of the prefixes, in order, without their frame.
std::vector<std::string> CallsOf(const std::vector<std::string>& prefixes, const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& c : g_calls) {
    const size_t dot = c.find('.');
    if (c.compare(dot + 1, kind.size(), kind) != 0) continue;
    if (std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return c.rfind(p, 0) == 0; }))
      out.push_back(c.substr(0, dot + 1 + kind.size()));
  }
  return out;
}

}  // namespace

TEST_F(LifecycleTest, ABoardTornDownAndBuiltAgainBeforeTheNextFrameRunsInCreationOrder) {
  // Enough components that the teardown lets go of them at once: restarted
  // between frames, and from an update while the frame walks its lists.
  constexpr int kCells = 1500;
  GameObject::Create("s")->AddComponent<Recorder>("s");
  auto* restarter = GameObject::Create("restarter")->AddComponent<Restarter>();
  restarter->holder = GameObject::Create("holder");
  restarter->n = kCells;
  restarter->Restart("a");
  GameObject::Create("u")->AddComponent<Recorder>("u");  // made after the first board, outlives it
  Frames(1);
  for (const std::string board : {"b", "c"}) {
    SCOPED_TRACE(board == "b" ? "restarted between frames" : "restarted in an update");
    g_calls.clear();
    if (board == "b") {
      restarter->Restart(board);
    } else {
      restarter->inUpdate = board;
      Frames(1);
    }
    GameObject* late = GameObject::Create("t");
    late->AddComponent<Recorder>("t");
    const size_t before = g_calls.size();
    Frames(1);
    std::vector<std::string> starts, updates{"s.Update", "u.Update"};
    for (int i = 0; i < kCells; ++i) {
      starts.push_back(board + std::to_string(i) + ".Start");
      updates.push_back(board + std::to_string(i) + ".Update");
    }
    starts.push_back("t.Start");
    updates.push_back("t.Update");
    EXPECT_EQ(CallsOf({board, "t"}, "Start"), starts);
    g_calls.erase(g_calls.begin(), g_calls.begin() + static_cast<std::ptrdiff_t>(before));  // the last frame's
    EXPECT_EQ(CallsOf({"s", "u", "t", "a", "b", "c"}, "Update"), updates) << "in creation order, and none torn down";
    GameObject::DestroyImmediate(late);
  }
}
