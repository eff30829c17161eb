#include "debug/panel/DebugPanel.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "debug/options/OptionRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Statics.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace Ostra::Debug {

namespace {

struct PanelState {
  Engine::Platform* platform = nullptr;
  bool installed = false;
  bool open = false;
  bool touchAsMouse = false;  // SDL makes a mouse of each finger (see the input hook)
  int previousTouches = 0;
  int inputHook = 0, renderHook = 0;
};
PanelState& S() {
  static PanelState s;
  return s;
}

void Shutdown() {
  PanelState& s = S();
  if (!s.installed) return;
  if (s.platform) s.platform->SetEventObserver(nullptr);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  if (s.touchAsMouse) SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  s = PanelState{};
}
Engine::StaticReset reset_([] { Shutdown(); });

bool IsPointerEvent(Uint32 type) {
  return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP || type == SDL_MOUSEWHEEL ||
         type == SDL_FINGERDOWN || type == SDL_FINGERUP || type == SDL_FINGERMOTION;
}

// The game sees no pointer event that lands on the open panel, and no key
// while a field takes text.
bool Observe(const void* native) {
  const auto* e = static_cast<const SDL_Event*>(native);
  if (!S().open) return false;
  ImGui_ImplSDL2_ProcessEvent(e);
  const ImGuiIO& io = ImGui::GetIO();
  if (IsPointerEvent(e->type)) return io.WantCaptureMouse;
  if (e->type == SDL_KEYDOWN || e->type == SDL_KEYUP || e->type == SDL_TEXTINPUT) return io.WantTextInput;
  return false;
}

// Values reach the options through the registry, which keeps each one within
// what its option takes.
void DrawOption(const OptionInfo& o) {
  switch (o.kind) {
    case OptionInfo::Kind::Button:
      if (ImGui::Button(o.name.c_str(), ImVec2(-1, 0)) && o.press) o.press();
      break;
    case OptionInfo::Kind::Int: {
      int v = o.get ? o.get() : 0;
      if (ImGui::InputInt(o.name.c_str(), &v)) OptionRegistry::Set(o, v);
      break;
    }
    case OptionInfo::Kind::Enum: {
      const int v = o.get ? o.get() : 0;
      const char* shown = v >= 0 && v < static_cast<int>(o.enumNames.size()) ? o.enumNames[static_cast<size_t>(v)].c_str() : "?";
      if (ImGui::BeginCombo(o.name.c_str(), shown)) {
        for (size_t i = 0; i < o.enumNames.size(); ++i)
          if (ImGui::Selectable(o.enumNames[i].c_str(), static_cast<int>(i) == v)) OptionRegistry::Set(o, static_cast<int>(i));
        ImGui::EndCombo();
      }
      break;
    }
  }
}

void DrawPanel() {
  PanelState& s = S();
  if (!s.open) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - 24, io.DisplaySize.y * 0.6f), ImGuiCond_FirstUseEver);
  bool keepOpen = true;
  if (ImGui::Begin("Debug Options", &keepOpen)) {
    for (const OptionContainer& c : OptionRegistry::Containers()) {
      for (const std::string& category : OptionRegistry::Categories(c)) {
        if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        ImGui::PushID(category.c_str());
        for (const OptionInfo& o : c.options)
          if (o.category == category) DrawOption(o);
        ImGui::PopID();
      }
    }
  }
  ImGui::End();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (!keepOpen) s.open = false;
}

}  // namespace

bool DebugPanel::ToggleRequested(int previousTouchCount) {
  using Engine::Input;
  using Engine::Key;
  if (Input::GetKeyDown(Key::F1) || Input::GetKeyDown(Key::BackQuote)) return true;
  return previousTouchCount < 3 && Input::TouchCount() >= 3;
}

bool DebugPanel::Install(Engine::Platform* platform) {
  PanelState& s = S();
  if (s.installed) return true;
  if (!platform || !platform->HasWindow() || !platform->NativeWindow()) return false;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the game
  io.FontGlobalScale = 1.4f;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(platform->NativeWindow()), platform->NativeContext()) ||
      !ImGui_ImplOpenGL3_Init("#version 300 es")) {
    Engine::Log::Warning("Debug panel: the drawing backend did not start; the panel is off");
    ImGui::DestroyContext();
    return false;
  }
  s.platform = platform;
  s.installed = true;
  platform->SetEventObserver(Observe);
  s.inputHook = Engine::Runtime::AddHook(Engine::Phase::Input, [] {
    PanelState& st = S();
    if (ToggleRequested(st.previousTouches)) st.open = !st.open;
    st.previousTouches = Engine::Input::TouchCount();
    // ImGui's SDL backend follows the mouse only; while the panel is open SDL
    // also makes a mouse of a finger, so that the panel works by touch on a
    // phone. The game ignores the mice SDL makes of fingers.
    if (st.touchAsMouse != st.open) {
      st.touchAsMouse = st.open;
      SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, st.open ? "1" : "0");
    }
  });
  // Registered after the renderer's hook, so the panel draws over the game.
  s.renderHook = Engine::Runtime::AddHook(Engine::Phase::Render, DrawPanel);
  return true;
}

bool DebugPanel::Installed() { return S().installed; }
bool DebugPanel::IsOpen() { return S().open; }
void DebugPanel::SetOpen(bool open) { S().open = open; }

}  // namespace Ostra::Debug
