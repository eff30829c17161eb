// Trigger calls: enter, stay and exit counts and order for a trigger moved by
// a tween through a box; exits on disable, deactivation and destruction; no
// exit or enter for a collider that is swapped or rebuilt between two steps
// while the overlap lasts; the layer matrix; the order across pairs.
#include "engine/tween/Tween.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace PhysicsTests {

namespace {

// Writes the blade's x at every physics step (FixedUpdate runs just before
// the world steps, so this is the pose the step sees).
class PathProbe : public Component {
 public:
  explicit PathProbe(std::vector<std::pair<uint64_t, float>>& out) : out_(out) {}
  void FixedUpdate() override { out_.emplace_back(Physics::StepCount() + 1, GetTransform().Position().x); }

 private:
  std::vector<std::pair<uint64_t, float>>& out_;
};

}  // namespace

struct TweenThroughCase {
  const char* name;
  bool kinematicBody;  // the blade carries a kinematic Rigidbody, or none
};

class TriggerTweenTest : public PhysicsTest, public ::testing::WithParamInterface<TweenThroughCase> {};

TEST_P(TriggerTweenTest, KinematicTriggerTweenedThroughABox) {
  GameObject* wall = StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
  wall->AddComponent<TriggerRecorder>(log);
  GameObject* blade = Make("Blade", {-3, 0, 0});
  blade->AddComponent<SphereCollider>(0.25f)->SetIsTrigger(true);
  if (GetParam().kinematicBody) blade->AddComponent<Rigidbody>()->SetIsKinematic(true);
  blade->AddComponent<TriggerRecorder>(log);
  std::vector<std::pair<uint64_t, float>> path;
  blade->AddComponent<PathProbe>(path);
  Frames(1);
  Tweens::Move(blade->GetTransform(), {3, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Frames(90);

  // Overlap while the centre is within 0.25 + 0.5 of the wall's centre.
  uint64_t first = 0, last = 0;
  for (auto& [step, x] : path)
    if (std::abs(x) < 0.75f) {
      if (!first) first = step;
      last = step;
    }
  ASSERT_GT(first, 0u);
  const int staySteps = static_cast<int>(last - first);
  const std::string in = "@" + std::to_string(first), out = "@" + std::to_string(last + 1);
  std::vector<std::string> expected;
  for (const char* side : {"Wall", "Blade"}) {
    const std::string other = std::string(side) == "Wall" ? "Blade" : "Wall";
    EXPECT_EQ(log.Count(std::string(side) + ".Enter:" + other + in), 1) << "enter on the first overlapping step";
    EXPECT_EQ(log.Count(std::string(side) + ".Enter"), 1);
    EXPECT_EQ(log.Count(std::string(side) + ".Stay"), staySteps) << "one stay per later overlapping step";
    EXPECT_EQ(log.Count(std::string(side) + ".Exit:" + other + out), 1) << "exit on the first step apart";
    EXPECT_EQ(log.Count(std::string(side) + ".Exit"), 1);
  }
  // Within a step the older collider's object hears first.
  ASSERT_GE(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "Wall.Enter:Blade" + in);
  EXPECT_EQ(log.lines[1], "Blade.Enter:Wall" + in);
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerTweenTest,
                         ::testing::Values(TweenThroughCase{"NoBody", false}, TweenThroughCase{"KinematicBody", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A trigger overlapping a box from the start; each case ends the overlap in
// its own way and says who hears the exit, and when.
struct EndCase {
  const char* name;
  void (*end)(GameObject* box);
  bool boxSideHearsExit;
  bool exitAtOnce;  // before the next step
};

class TriggerEndTest : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TriggerEndTest, ExitWhenTheOverlapEnds) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  zone->AddComponent<BoxCollider>(glm::vec3(2))->SetIsTrigger(true);
  zone->AddComponent<TriggerRecorder>(log);
  GameObject* box = StaticBox("Box", {0.5f, 0, 0}, {1, 1, 1});
  box->AddComponent<TriggerRecorder>(log);
  Steps(3);
  ASSERT_EQ(log.Count("Zone.Enter:Box"), 1);
  ASSERT_EQ(log.Count("Zone.Stay:Box"), 2);

  const uint64_t at = Physics::StepCount();
  GetParam().end(box);
  Runtime::FlushDestroyed();
  const int exitsNow = log.Count("Zone.Exit:Box");
  Steps(3);
  EXPECT_EQ(exitsNow, GetParam().exitAtOnce ? 1 : 0);
  EXPECT_EQ(log.Count("Zone.Exit:Box"), 1) << "the trigger side always hears one exit";
  if (!GetParam().exitAtOnce) {
    EXPECT_EQ(log.Count("Zone.Exit:Box@" + std::to_string(at + 1)), 1);
  }
  EXPECT_EQ(log.Count("Box.Exit"), GetParam().boxSideHearsExit ? 1 : 0);
  EXPECT_EQ(log.Count("Zone.Stay:Box@" + std::to_string(at + 1)), 0);
  EXPECT_EQ(Physics::TriggerPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TriggerEndTest,
    ::testing::Values(
        EndCase{"ColliderDisabled", [](GameObject* b) { b->GetComponent<BoxCollider>()->SetEnabled(false); }, true, false},
        EndCase{"ObjectDeactivated", [](GameObject* b) { b->SetActive(false); }, true, false},
        EndCase{"MovedAway", [](GameObject* b) { b->GetTransform().SetPosition({5, 0, 0}); }, true, false},
        EndCase{"ObjectDestroyed", [](GameObject* b) { GameObject::Destroy(b); }, false, true},
        EndCase{"ColliderDestroyed", [](GameObject* b) { GameObject::Destroy(b->GetComponent<BoxCollider>()); }, false,
                true}),
    [](const auto& info) { return std::string(info.param.name); });

// Between two steps the collider goes away and comes back, or is rebuilt:
// the overlap never ended as far as a step could see.
struct SwapCase {
  const char* name;
  void (*swap)(GameObject* box);
};

class TriggerSwapTest : public PhysicsTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(TriggerSwapTest, NoExitOrEnterWhileTheOverlapPersists) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  zone->AddComponent<BoxCollider>(glm::vec3(2))->SetIsTrigger(true);
  zone->AddComponent<TriggerRecorder>(log);
  GameObject* box = Make("Box", {0.5f, 0, 0});
  box->AddComponent<BoxCollider>(glm::vec3(1));
  box->AddComponent<Rigidbody>()->SetUseGravity(false);
  Steps(2);
  GetParam().swap(box);
  Steps(3);
  EXPECT_EQ(log.Count("Zone.Enter"), 1);
  EXPECT_EQ(log.Count("Zone.Exit"), 0);
  EXPECT_EQ(log.Count("Zone.Stay:Box"), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, TriggerSwapTest,
    ::testing::Values(
        SwapCase{"DisabledAndEnabled",
                 [](GameObject* b) {
                   b->GetComponent<BoxCollider>()->SetEnabled(false);
                   b->GetComponent<BoxCollider>()->SetEnabled(true);
                 }},
        SwapCase{"DeactivatedAndActivated",
                 [](GameObject* b) {
                   b->SetActive(false);
                   b->SetActive(true);
                 }},
        SwapCase{"Resized", [](GameObject* b) { b->GetComponent<BoxCollider>()->SetSize(glm::vec3(0.8f)); }},
        SwapCase{"MadeKinematic", [](GameObject* b) { b->GetComponent<Rigidbody>()->SetIsKinematic(true); }},
        SwapCase{"BodyRemoved", [](GameObject* b) { GameObject::Destroy(b->GetComponent<Rigidbody>()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, LayerMatrixDecidesWhichTriggersReport) {
  constexpr int kCharacter = 6, kProps = 9;
  Physics::IgnoreLayerCollision(kCharacter, kProps);
  GameObject* blade = Make("Blade", {0, 0, 0});
  blade->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
  blade->AddComponent<TriggerRecorder>(log);
  StaticBox("Body", {0.3f, 0, 0}, glm::vec3(0.5f), kCharacter);
  GameObject* prop = StaticBox("Prop", {-0.3f, 0, 0}, glm::vec3(0.5f), kProps);
  blade->SetLayer(kProps);
  Steps(2);
  EXPECT_EQ(log.Count("Blade.Enter:Body"), 0) << "ignored layer pair";
  EXPECT_EQ(log.Count("Blade.Enter:Prop"), 1);

  // A layer changed at run time counts from the next step.
  prop->SetLayer(kCharacter);
  blade->SetLayer(0);
  Steps(1);
  EXPECT_EQ(log.Count("Blade.Enter:Body"), 1);
  EXPECT_EQ(log.Count("Blade.Exit:Prop"), 0) << "layer 0 meets both";
  blade->SetLayer(kProps);
  Steps(1);
  EXPECT_EQ(log.Count("Blade.Exit:Body"), 1);
  EXPECT_EQ(log.Count("Blade.Exit:Prop"), 1);
}

TEST_F(PhysicsTest, CallsAcrossPairsFollowCreationOrderWithExitsFirst) {
  GameObject* a = Make("A", {0, 0, 0});
  a->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
  a->AddComponent<TriggerRecorder>(log);
  GameObject* c = StaticBox("C", {0.4f, 0, 0}, glm::vec3(0.5f));
  GameObject* b = StaticBox("B", {-0.4f, 0, 0}, glm::vec3(0.5f));
  Steps(1);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].substr(0, 9), "A.Enter:C") << "C was created before B";
  EXPECT_EQ(log.lines[1].substr(0, 9), "A.Enter:B");
  log.lines.clear();
  c->GetTransform().SetPosition({5, 0, 0});
  GameObject* d = StaticBox("D", {0, 0.4f, 0}, glm::vec3(0.5f));
  Steps(1);
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0].substr(0, 8), "A.Exit:C");
  EXPECT_EQ(log.lines[1].substr(0, 8), "A.Stay:B");
  EXPECT_EQ(log.lines[2].substr(0, 9), "A.Enter:D");
  (void)b;
  (void)d;
}

// Handlers may destroy what they touch in the middle of a step's calls.
class DestroyOnEnter : public Component {
 public:
  void OnTriggerEnter(Collider* other) override { GameObject::DestroyImmediate(other->GetGameObject()); }
};

TEST_F(PhysicsTest, HandlerDestroyingTheOtherObjectMidDispatch) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  zone->AddComponent<BoxCollider>(glm::vec3(2))->SetIsTrigger(true);
  zone->AddComponent<DestroyOnEnter>();
  zone->AddComponent<TriggerRecorder>(log);
  for (const char* n : {"G1", "G2"}) StaticBox(n, {0.2f, 0, 0}, glm::vec3(0.3f))->AddComponent<TriggerRecorder>(log);
  Steps(3);
  EXPECT_EQ(log.Count("Zone.Exit:G1"), 1) << "the destroyed side is reported gone to the trigger";
  EXPECT_EQ(log.Count("Zone.Exit:G2"), 1);
  EXPECT_EQ(log.Count("G1."), 0) << "destroyed before its own turn";
  EXPECT_EQ(log.Count("Zone.Stay"), 0);
  EXPECT_EQ(Physics::TriggerPairCount(), 0u);
}

}  // namespace PhysicsTests
