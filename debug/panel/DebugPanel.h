#pragma once
// The in-game debug panel: Dear ImGui over the platform's SDL window and
// OpenGL context, drawn after the game in the render phase. It lists every
// registered option container by category: properties as editable fields
// (enumerations as combo boxes), buttons for the parameterless operations.
// F1 or the back-quote key opens and closes it; on a phone a three-finger tap.
// Without a window (headless) it is never installed.
namespace Engine {
class Platform;
}

namespace Ostra::Debug {

class DebugPanel {
 public:
  // Once per run; later calls do nothing. False without a window.
  static bool Install(Engine::Platform* platform);
  static bool Installed();
  static bool IsOpen();
  static void SetOpen(bool open);
  // The open/close gesture of this frame: F1, back-quote, or a third finger
  // coming down while two are on the screen.
  static bool ToggleRequested(int previousTouchCount);
};

}  // namespace Ostra::Debug
