// The frames BM_BusiestLevelFrame times, outside the benchmark: the same
// level, the same two deaths into ragdolls, the same second of frames.
//   bench_ragdoll_frames                 prints every rigid body's pose after
//                                        the frames, as exact hexadecimal
//                                        floats: two builds that move the
//                                        bodies alike print the same bytes
//   valgrind --tool=callgrind --collect-atstart=no bench_ragdoll_frames --rounds 4
//                                        counts the instructions of the ragdoll
//                                        frames of every round after the first
//                                        (nothing else): divide by 60 x 3
// scripts/trace-diff compares traces, which hold no body's pose: a change in
// the bodies' last bits passes it, and shows here.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/game/GameScene.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace {

constexpr int kRagdollFrames = 60;

void PrintPoses() {
  std::vector<Engine::Rigidbody*> bodies;
  for (Engine::Scene* scene : {Engine::SceneManager::ActiveScene(), Engine::SceneManager::PersistentScene()})
    if (scene)
      for (size_t i = 0; i < scene->RootCount(); ++i) scene->Root(i)->GetComponentsInChildren(bodies);
  for (const Engine::Rigidbody* b : bodies) {
    const Engine::Transform& t = b->GetTransform();
    const glm::vec3 p = t.Position();
    const glm::quat q = t.Rotation();
    std::printf("%-24s %a %a %a  %a %a %a %a\n", b->GetGameObject()->Name().c_str(), p.x, p.y, p.z, q.w, q.x, q.y,
                q.z);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 1;
  if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) {
    rounds = std::atoi(argv[2]);
  } else if (argc != 1) {
    rounds = 0;
  }
  if (rounds < 1) {
    std::fprintf(stderr, "usage: bench_ragdoll_frames [--rounds N]\n");
    return 2;
  }
  const BenchGame::LevelChoice busiest = BenchGame::BusiestLevel();
  BenchGame::GameRun run;
  run.Start(BenchGame::WithEnemy(busiest, run.Dir()));
  for (int r = 0; r < rounds; ++r) {
    run.Reload();
    if (!run.UntilStarted()) {
      std::fprintf(stderr, "bench_ragdoll_frames: the level did not start\n");
      return 1;
    }
    if (BenchGame::GameRun::KillPlayerAndEnemy() != 2) {
      std::fprintf(stderr, "bench_ragdoll_frames: the player and the enemy did not both die\n");
      return 1;
    }
    // The first round warms up, as the benchmark's first iterations do.
    if (r > 0) CALLGRIND_TOGGLE_COLLECT;
    BenchGame::GameRun::Frames(kRagdollFrames);
    if (r > 0) CALLGRIND_TOGGLE_COLLECT;
  }
  PrintPoses();
  return 0;
}
