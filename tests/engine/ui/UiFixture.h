#pragma once
// A 1080 x 1920 screen and helpers to build canvases and elements.
#include <string>

#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "tests/support/EngineFixture.h"

namespace TestSupport {

class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Set(1080, 1920, 420.0f);
  }
  static Engine::Canvas* MakeCanvas(const std::string& name, int order = 0) {
    Engine::GameObject* o = Engine::GameObject::Create(name);
    auto* c = o->AddComponent<Engine::Canvas>();
    c->SetSortingOrder(order);
    return c;
  }
  // An element anchored at its parent's centre with its pivot in its middle.
  static Engine::GameObject* Element(const std::string& name, Engine::Component* parent, glm::vec2 pos,
                                     glm::vec2 size) {
    Engine::GameObject* o = Engine::CreateUIObject(name, &parent->GetTransform());
    auto* rt = o->GetComponent<Engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return o;
  }
  static Engine::Image* Box(const std::string& name, Engine::Component* parent, glm::vec2 pos, glm::vec2 size) {
    return Element(name, parent, pos, size)->AddComponent<Engine::Image>();
  }
};

}  // namespace TestSupport
