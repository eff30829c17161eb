#pragma once
// Internal: the per-frame UI pass. Lays out every canvas, lists the graphics
// in drawing order with their canvas groups' state, draws them into the
// renderer's overlay and serves the ray cast from the same list.
#include <vector>

namespace Engine {

class Graphic;

class UISystem {
 public:
  struct Entry {
    Graphic* graphic;
    float alpha;
    bool blocksRaycasts;
    bool interactable;
    int sortingOrder;
  };
  // Hooks into the renderer and the frame's input phase (once).
  static void Install();
  // Layout and drawing list, now.
  static void Refresh();
  static const std::vector<Entry>& DrawList();
};

}  // namespace Engine
