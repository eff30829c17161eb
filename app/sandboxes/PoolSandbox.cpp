// `ostra --sandbox pool`: an object pool at work. Every few tenths of a
// second a coin is retrieved from the pool and dropped on the row; after a
// while the whole pool is recalled and the round starts again. A label counts
// the copies made, free and out: the pool makes its first copies up front
// and grows only when everything is out.
#include <string>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "framework/utilities/PoolManager.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::ObjectPool::PoolableObject;
using Halvik::ObjectPool::PoolManager;

// A pooled coin: spins while out, and each time it is shown again.
class SandboxCoin : public PoolableObject {
 public:
  const char* TypeName() const override { return "SandboxCoin"; }
  void Update() override { GetTransform().SetLocalEulerAngles({90, spin_ += 180.0f * Time::DeltaTime(), 0}); }

 private:
  float spin_ = 0.0f;
};

class PoolDriver : public Component {
 public:
  PoolDriver(PoolManager* pool, Text* label, Transform* row) : pool_(pool), label_(label), row_(row) {}
  const char* TypeName() const override { return "PoolDriver"; }
  void Update() override {
    PoolManager* pool = pool_.Get();
    if (!pool) return;
    timer_ += Time::DeltaTime();
    if (timer_ >= 0.3f) {
      timer_ = 0.0f;
      if (out_ < 14) {
        PoolableObject* coin = pool->RetrieveObject();
        // Two rows of seven.
        coin->GetTransform().SetLocalPosition({-1.8f + 0.6f * static_cast<float>(out_ % 7), 0.5f, out_ < 7 ? 0.6f : -0.6f});
        coin->setActive(row_);
        ++out_;
      } else {
        pool->RecallAll();
        out_ = 0;
      }
    }
    if (Text* l = label_.Get()) {
      const std::string s = "Made: " + std::to_string(pool->AllObject().size()) +
                            "   Free: " + std::to_string(pool->PooledObjects().size()) + "   Out: " + std::to_string(out_);
      if (s != l->GetText()) l->SetText(s);
    }
  }

 private:
  Ref<PoolManager> pool_;
  Ref<Text> label_;
  Transform* row_;
  float timer_ = 0.0f;
  int out_ = 0;
};

}  // namespace

void BuildPoolSandbox(Scene&) {
  RenderSettings::ambientSkyColor = {0.55f, 0.58f, 0.66f};
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->intensity = 0.9f;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->AddComponent<Camera>()->fieldOfView = 50.0f;
  cam->GetTransform().SetPosition({0, 6.5f, -6.5f});
  cam->GetTransform().LookAt({0, 0.3f, 0});

  GameObject* floor = GameObject::Create("Floor");
  floor->GetTransform().SetLocalScale({0.5f, 1, 0.4f});
  floor->AddComponent<MeshRenderer>(Mesh::Plane(), std::make_shared<Material>("Floor", "Lit", glm::vec4(0.78f, 0.76f, 0.70f, 1)));

  if (!Templates::Has("SandboxCoin"))
    Templates::Register({"SandboxCoin", "SandboxCoin", nlohmann::json::object(), [](Transform* parent) {
                           GameObject* c = GameObject::Create("Coin", parent);
                           c->GetTransform().SetLocalScale({0.45f, 0.08f, 0.45f});
                           c->AddComponent<MeshRenderer>(
                               Mesh::Cylinder(20), std::make_shared<Material>("Coin", "Lit", glm::vec4(0.95f, 0.75f, 0.20f, 1)));
                           c->AddComponent<SandboxCoin>();
                           return c;
                         }});
  GameObject* poolObj = GameObject::Create("CoinPool");
  poolObj->SetActive(false);
  auto* pool = poolObj->AddComponent<PoolManager>();
  pool->templateName = "SandboxCoin";
  pool->initializedObject = 10;
  poolObj->SetActive(true);
  GameObject* row = GameObject::Create("Row");

  GameObject* hud = GameObject::Create("HUD");
  hud->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
  GameObject* labelObj = CreateUIObject("PoolLabel", &hud->GetTransform());
  auto* rt = labelObj->GetComponent<RectTransform>();
  rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  rt->SetPivot({0.5f, 1.0f});
  rt->SetAnchoredPosition({0, -80});
  rt->SetSizeDelta({1000, 120});
  auto* label = labelObj->AddComponent<Text>();
  label->SetFontSize(60);
  label->SetColor({1, 1, 1, 1});
  GameObject::Create("Driver")->AddComponent<PoolDriver>(pool, label, &row->GetTransform());
}

}  // namespace Ostra::App
