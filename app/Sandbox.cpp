/*
 * Keeps one table of sandboxes, each with a name, a description and the function that builds its
 * scene, and answers lookups and listings from it. Both queries walk the same table, so a name
 * that is listed can also be found. A lookup hands out a pointer into the table rather than a
 * copy, which works because the table lives until the program ends.
 */
#include "app/Sandbox.h"

namespace Ostra::App {

namespace {

// Every sandbox, in alphabetical order (the order --sandbox lists them in).
const std::vector<SandboxInfo>& All() {
  // Filled on the first call and constant from then on, so pointers to its entries stay valid.
  // Nothing sorts the rows: a new one has to be put in its alphabetical place by hand.
  static const std::vector<SandboxInfo> all = {
      {"board", "the shipped levels built from their files, one every 3 s", BuildBoardSandbox},
      {"core", "the engine core: objects, tasks, time scale, store, input", BuildCoreSandbox},
      {"helpers", "navigation paths round walls, debug cubes and circles, a counting label, spaced points",
       BuildHelpersSandbox},
      {"media", "particles with a force field, an animator posing a figure, the sound groups in turn",
       BuildMediaSandbox},
      {"physics",
       "crates and a jointed capsule chain falling onto a floor and coming to rest; a trigger pad tints what lies on it",
       BuildPhysicsSandbox},
      {"pool", "coins retrieved from an object pool one by one, then all recalled", BuildPoolSandbox},
      {"ragdoll", "the player's character: its six dances, and ragdolls thrown by blows in slow motion",
       BuildRagdollSandbox},
      {"render", "lit blocks with fog and sky, virtual cameras, UI panel, rich text and the wipe", BuildRenderSandbox},
      {"tweens", "one cube per ease on a labelled track, and a hop along an animation curve", BuildTweenSandbox},
      {"viewcone", "a guard's view cone clipped by walls; the target turns red while seen", BuildViewConeSandbox},
      {"widgets", "a toggle group, a tab bar and a carousel with dots, page buttons and swipes", BuildWidgetsSandbox},
  };
  return all;
}

}  // namespace

const SandboxInfo* Sandboxes::Find(const std::string& name) {
  // The match is exact and case-sensitive: "core" is found, "Core" gives null.
  for (const SandboxInfo& s : All())
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::string> Sandboxes::Names() {
  std::vector<std::string> n;
  for (const SandboxInfo& s : All()) n.push_back(s.name);
  return n;
}

}  // namespace Ostra::App
