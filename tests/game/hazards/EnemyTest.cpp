// The bat enemy on small boards in the real level scene: the attack on a
// player who stops on its guarded cell, timed from the slide, the stab from
// behind, and the dead enemy's freeze, sink and freed cell.
#include "game/blocks/EnemySpawnBlock.h"
#include "game/characters/MuscleEnemy.h"
#include "game/characters/Ragdoll.h"
#include "engine/physics/Physics.h"
#include "tests/game/hazards/HazardScene.h"

using namespace Halvik::Ostra;

namespace {

class EnemyTest : public TestSupport::HazardScene {
 protected:
  static MuscleEnemy* Enemy() {
    auto* spawn = BlockAt<Blocks::EnemySpawnBlock>(2, 2);
    return spawn ? dynamic_cast<MuscleEnemy*>(spawn->EnemyOnBlock()) : nullptr;
  }
};

TEST_F(EnemyTest, APlayerStoppingOnTheGuardedCellFromAnySideIsAttackedAndCannotEscape) {
  // The enemy at (2, 2) faces Up and guards (2, 1).
  struct Case {
    const char* from;
    std::vector<std::string> rows;
    Direction swipe;
  } cases[] = {
      {"left", {"#  #  #  #  #", "#  S  o  #  #", "#  E  M^ #  #", "#  #  #  #  #"}, Direction::Right},
      {"right", {"#  #  #  #  #", "#  #  o  S  #", "#  E  M^ #  #", "#  #  #  #  #"}, Direction::Left},
      {"face to face", {"#  #  S  #  #", "#  #  o  #  #", "#  E  M^ #  #", "#  #  #  #  #"}, Direction::Down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    TearDown();
    SetUp();
    Play(c.rows);
    ASSERT_NE(Enemy(), nullptr);
    EXPECT_EQ(Enemy()->GuardedBlock(), Level()->GetBlockAt(2, 1));
    Swipe(c.swipe);
    ASSERT_TRUE(RunUntil([] { return Player()->IsAboutToGetKilled(); }, 30)) << "marked on arrival";
    Frames(7);             // past the cooldown, before the bat lands
    Swipe(Direction::Up);  // refused: the player waits for the bat
    ASSERT_TRUE(RunUntil([&] { return !Events("player_killed").empty(); }, 60));
    const auto attack = Events("enemy_attack");
    ASSERT_EQ(attack.size(), 1u);
    EXPECT_EQ(attack[0]["c"], 2);
    EXPECT_EQ(attack[0]["r"], 2);
    const auto kill = Events("player_killed")[0];
    // The bat lands 0.2 s of game time after the swing starts.
    EXPECT_NEAR(kill["t"].get<double>() - attack[0]["t"].get<double>(), 0.2, 1.0 / 60 + 1e-4);
    ExpectKilled(CellPos(2, 2), {0, 0, 1}, 100);
    ASSERT_EQ(Events("move_refused").size(), 1u);
    EXPECT_EQ(Events("move_refused")[0]["reason"], "doomed");
    EXPECT_FALSE(Enemy()->IsDead()) << "face to face the enemy survives";
    EXPECT_EQ(Sounds("EnemyAttack"), 1u);
    EXPECT_EQ(Sounds("ClubHit"), 1u);
  }
}

TEST_F(EnemyTest, StoppingOnTheGuardedCellIsFollowedByTheAttackWhateverTheCellIs) {
  // Every way of becoming doomed: the guarded cell (2, 1) as each kind of
  // block, reached from each open side, a locked door with the key in hand
  // among them. A doomed player refuses every swipe, so the bat must land.
  struct Case {
    std::string name;
    std::vector<std::string> rows;
    std::vector<Direction> swipes;  // the last one ends on the guarded cell
  };
  std::vector<Case> cases;
  for (const std::string cell : {"o", "E", "D", "K", "T", "P", "-^"})
    for (const std::string from : {"left", "right", "above"}) {
      const std::string a = from == "above" ? "S" : "#", l = from == "left" ? "S" : "#", r = from == "right" ? "S" : "#";
      const std::string end = cell == "E" ? "#" : "E";
      // The corner door only makes the key cell a valid level.
      cases.push_back({cell + " from the " + from,
                       {"L  #  " + a + "  #  #", "#  " + l + "  " + cell + "  " + r + "  #", "#  " + end + "  M^ #  #",
                        "#  #  #  #  #"},
                       {from == "left" ? Direction::Right : from == "right" ? Direction::Left : Direction::Down}});
    }
  // A locked door opens for the key and announces no slide.
  cases.push_back({"door face to face",
                   {"#  K  S  #  #", "#  #  L  #  #", "#  E  M^ #  #", "#  #  #  #  #"},
                   {Direction::Left, Direction::Right, Direction::Down}});
  cases.push_back({"door from the side",
                   {"#  K  #  #  #", "#  S  L  #  #", "#  #  M^ #  E", "#  #  #  #  #"},
                   {Direction::Up, Direction::Down, Direction::Right}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Play(c.rows);
    ASSERT_NE(Enemy(), nullptr);
    for (size_t i = 0; i + 1 < c.swipes.size(); ++i) {
      Swipe(c.swipes[i]);
      Settle();
      ASSERT_FALSE(Player()->IsAboutToGetKilled());
    }
    Swipe(c.swipes.back());
    // A spike may strike first, on the way in; otherwise the player arrives doomed.
    ASSERT_TRUE(RunUntil([] { return Player()->IsAboutToGetKilled() || Player()->IsDead(); }, 30)) << trace_;
    EXPECT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(2, 1));
    if (!Player()->IsDead()) {
      Frames(7);
      Swipe(Direction::Up);  // refused while the bat comes
      const auto refused = Events("move_refused");
      ASSERT_FALSE(refused.empty());
      EXPECT_TRUE(refused.back()["reason"] == "doomed" || refused.back()["reason"] == "state") << refused.back().dump();
    }
    ASSERT_TRUE(RunUntil([&] { return !Events("player_killed").empty(); }, 60)) << "doomed with nothing coming";
    EXPECT_EQ(Events("enemy_attack").size(), 1u) << "the swing comes whatever killed first";
    EXPECT_EQ(Events("player_killed").size(), 1u);
  }
}

TEST_F(EnemyTest, AStabFromBehindKillsTheEnemyWhichFreezesSinksAndFreesItsCell) {
  Play({"#  #  #  #  #",
        "#  #  o  #  #",
        "#  E  M^ #  #",
        "#  #  o  #  #",
        "#  #  S  #  #",
        "#  #  #  #  #"});
  MuscleEnemy* enemy = Enemy();
  ASSERT_NE(enemy, nullptr);
  Engine::Ref<MuscleEnemy> alive(enemy);
  EXPECT_FALSE(Level()->GetBlockAt(2, 2)->CanPassThrough(Direction::Up));
  Swipe(Direction::Up);  // into its back
  Settle();
  ASSERT_TRUE(enemy->IsDead());
  ASSERT_EQ(Events("enemy_killed").size(), 1u);
  EXPECT_EQ(Events("enemy_killed")[0]["c"], 2);
  EXPECT_EQ(Events("enemy_killed")[0]["r"], 2);
  EXPECT_EQ(Sounds("EnemyKilled"), 1u);
  EXPECT_FALSE(enemy->m_StandingPlatform->ActiveSelf());
  EXPECT_FALSE(enemy->m_Ragdoll->m_Anim->Enabled()) << "the body went limp";
  for (const auto& body : enemy->m_Ragdoll->m_rigidbodies) EXPECT_FALSE(body->IsKinematic());
  bool slowed = false;
  for (const auto& s : Events("time_scale")) slowed |= s["scale"].get<double>() < 0.2;
  EXPECT_TRUE(slowed);

  // Its cell is free: the next slide passes over it, and the dead enemy lets
  // a player stop on its guarded cell.
  RunUntil([] { return Engine::Time::TimeScale() == 1.0f; });
  Frames(10);
  EXPECT_TRUE(Level()->GetBlockAt(2, 2)->CanPassThrough(Direction::Up));
  Swipe(Direction::Up);
  Settle();
  EXPECT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(2, 1));
  Frames(30);
  EXPECT_TRUE(Events("enemy_attack").empty());
  EXPECT_FALSE(Player()->IsAboutToGetKilled());

  // 2 s of real time after death the body freezes, then sinks for 2 s and switches off.
  const double died = Events("enemy_killed")[0]["rt"].get<double>();
  RunUntil([&] { return Engine::Time::UnscaledTime() >= died + 2.1; });
  for (const auto& body : enemy->m_Ragdoll->m_rigidbodies) EXPECT_TRUE(body->IsKinematic());
  EXPECT_TRUE(enemy->GetGameObject()->ActiveSelf());
  RunUntil([&] { return Engine::Time::UnscaledTime() >= died + 4.3; });
  EXPECT_FALSE(enemy->GetGameObject()->ActiveSelf());
  EXPECT_NEAR(enemy->GetTransform().Position().y, -1.0f, 1e-3);
}

}  // namespace
