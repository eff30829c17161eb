// The trigger launcher's events, and its own exit bookkeeping per physics step.
#include <string>
#include <vector>

#include "framework/utilities/TriggerEventLauncher.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using namespace Engine;
using Halvik::Utilities::TriggerEventLauncher;

class LauncherTest : public PhysicsTests::PhysicsTest {
 protected:
  // A trigger box at the origin with a launcher, and what its events said.
  TriggerEventLauncher* MakeTrigger(bool advanced) {
    GameObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>(glm::vec3(2.0f))->SetIsTrigger(true);
    auto* launcher = zone->AddComponent<TriggerEventLauncher>(advanced);
    // Builds one handler per event kind that writes entries such as "enter:Ball". A null collider
    // is written as "none", and a call with an object other than the trigger's gets a suffix, so
    // that it matches no expected entry.
    auto record = [this, zone](const char* what) {
      return [this, zone, what](GameObject* self, Collider* other) {
        events.push_back(std::string(what) + ":" + (other ? other->GetGameObject()->Name() : "none") +
                         (self == zone ? "" : " (wrong object)"));
      };
    };
    // The subscriptions are kept in the fixture, so they last as long as the events list they
    // write to.
    subs.push_back(launcher->OnTriggerEnterEvent.Subscribe(record("enter")));
    subs.push_back(launcher->OnTriggerStayEvent.Subscribe(record("stay")));
    subs.push_back(launcher->OnTriggerExitEvent.Subscribe(record("exit")));
    return launcher;
  }
  static GameObject* Ball(const std::string& name, glm::vec3 pos) {
    GameObject* b = Make(name, pos);
    b->AddComponent<SphereCollider>(0.3f);
    return b;
  }
  // Counts exact matches, so an entry with the wrong object suffix is left out.
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
  std::vector<std::string> events;
  std::vector<Subscription> subs;
};

TEST_F(LauncherTest, RepublishesTheEngineCallsWithTheTriggersObject) {
  MakeTrigger(false);
  GameObject* ball = Ball("Ball", {0, 0, 0});
  // The first step gives the enter and the next two give a stay each. After the move, two steps
  // yield a single exit.
  Steps(3);
  ball->GetTransform().SetPosition({5, 0, 0});
  Steps(2);
  EXPECT_EQ(events, (std::vector<std::string>{"enter:Ball", "stay:Ball", "stay:Ball", "exit:Ball"}));
}

TEST_F(LauncherTest, AdvancedCheckReportsAColliderDestroyedInsideAfterTheNextStep) {
  MakeTrigger(true);
  GameObject* stays = Ball("Stays", {0.5f, 0, 0});
  GameObject* doomed = Ball("Doomed", {-0.5f, 0, 0});
  Steps(3);
  // Two stays in three steps show that the collider was tracked as inside before it is destroyed.
  ASSERT_EQ(Count("stay:Doomed"), 2);
  GameObject::DestroyImmediate(doomed);  // the engine's own exit call comes at once, and is ignored
  EXPECT_EQ(Count("exit:none"), 0);
  Steps(1);
  EXPECT_EQ(Count("exit:none"), 1) << "the destroyed collider leaves after the next step, as none";
  Steps(3);
  // Further steps must not report the same departure again.
  EXPECT_EQ(Count("exit:none"), 1);
  // Switched off rather than destroyed, it leaves under its own name.
  stays->SetActive(false);
  Steps(2);
  EXPECT_EQ(Count("exit:Stays"), 1);
  // The 2 stands for the two exits, one as none and one as Stays. Any extra event, or one with the
  // wrong object, would make the total differ.
  EXPECT_EQ(events.size(), static_cast<size_t>(Count("enter:Stays") + Count("enter:Doomed") + Count("stay:Stays") +
                                               Count("stay:Doomed") + 2));
}

TEST_F(LauncherTest, AdvancedCheckSeesNoExitWhenOneLeavesAsAnotherArrives) {
  MakeTrigger(true);
  GameObject* first = Ball("First", {0, 0, 0});
  GameObject* second = Ball("Second", {6, 0, 0});
  Steps(3);
  // Both moves happen before the next step, so the check sees one collider inside before and one
  // after. Stepping between the two moves would let the count drop and the exit show.
  first->GetTransform().SetPosition({-6, 0, 0});
  second->GetTransform().SetPosition({0, 0, 0});
  Steps(3);
  EXPECT_EQ(Count("exit:First"), 0) << "one in, one out: the counts match";
  EXPECT_EQ(Count("enter:Second"), 1);
  // Now nothing replaces Second, so the count falls from 1 to 0 and the exit is noticed.
  second->GetTransform().SetPosition({6, 0, 0});
  Steps(2);
  EXPECT_EQ(Count("exit:Second"), 1);
}

TEST_F(LauncherTest, TheCheckStopsWithItsObjectAndStartsAgainWithIt) {
  TriggerEventLauncher* launcher = MakeTrigger(true);
  GameObject* ball = Ball("Ball", {0, 0, 0});
  Steps(3);
  launcher->GetGameObject()->SetActive(false);
  // The ball leaves while the check is stopped, so this departure goes unreported.
  ball->GetTransform().SetPosition({6, 0, 0});
  Steps(3);
  EXPECT_EQ(Count("exit:Ball"), 0) << "no check while the trigger's object is off";
  // The ball is back inside before the trigger is switched on, so the restarted check has a
  // collider to follow.
  ball->GetTransform().SetPosition({0, 0, 0});
  launcher->GetGameObject()->SetActive(true);
  Steps(3);
  ball->GetTransform().SetPosition({6, 0, 0});
  Steps(2);
  // The total is 1 over the whole test: the later exit is reported and the earlier one is not made
  // up for.
  EXPECT_EQ(Count("exit:Ball"), 1);
}

}  // namespace
