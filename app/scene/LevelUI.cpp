// Level scene part: the level's screens on one canvas laid out for a phone
// held upright, at any aspect ratio. Everything that sits at an edge keeps
// clear of a safe margin (more at the top of tall displays, where notches
// and status bars live):
//
//   top left: restart button    top centre: "Level N"    top right: gem account
//   centre, when won:  shine behind the gem box, next button below
//   centre, when lost: "Level Failed" and its restart button
//
// The gem icon, the shine, the restart arrow and the rounded boxes are drawn
// here, pixel by pixel. Durations and delays come from scene.json ("screens",
// "gems").
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/constants.hpp>

#include "app/LevelButtons.h"
#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "engine/particles/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "framework/ui/ButtonClickPop.h"
#include "framework/utilities/Helper.h"
#include "game/gems/GemCollectionParticle.h"
#include "game/gems/GemLabel.h"
#include "game/ui/LevelCompletedUI.h"
#include "game/ui/LevelFailedUI.h"
#include "game/ui/LevelProgressionUI.h"
#include "game/ui/RestartButtonUI.h"
#include "game/ui/SaveNoticeUI.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using nlohmann::json;

// ---- Tunables ---------------------------------------------------------------

struct Tunables {
  const json& root;
  template <class T>
  T Get(const char* pointer, T fallback) const {
    const json::json_pointer p(pointer);
    return root.contains(p) ? root.at(p).get<T>() : fallback;
  }
  float F(const char* pointer, float fallback) const { return Get<float>(pointer, fallback); }
};

// ---- Pictures drawn by code --------------------------------------------------

float Smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Pixel centre (x, y) of an n x n texture in [-1, 1], y up.
glm::vec2 Unit(int x, int y, int n) {
  const float fn = static_cast<float>(n);
  return {(static_cast<float>(x) + 0.5f) / fn * 2 - 1, 1 - (static_cast<float>(y) + 0.5f) / fn * 2};
}

// Signed distance to a convex polygon given counter-clockwise (negative inside).
float ConvexDistance(const glm::vec2& p, const glm::vec2* v, int count) {
  float d = -1e9f;
  for (int i = 0; i < count; ++i) {
    const glm::vec2 a = v[i], b = v[(i + 1) % count];
    const glm::vec2 e = glm::normalize(b - a);
    const glm::vec2 outward(e.y, -e.x);
    d = std::max(d, glm::dot(p - a, outward));
  }
  return d;
}

// A cut gem: a crown with a table over a pointed pavilion, lit from the top left.
void PaintGem(Texture2D& tex) {
  constexpr int n = 128;
  const glm::vec2 outline[] = {{-0.95f, 0.22f}, {0.0f, -0.88f}, {0.95f, 0.22f}, {0.55f, 0.62f}, {-0.55f, 0.62f}};
  const glm::vec3 base(0.93f, 0.27f, 0.58f);
  const float px = 2.0f / n;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const glm::vec2 p = Unit(x, y, n);
      const float d = ConvexDistance(p, outline, 5);
      if (d > px) {
        tex.SetPixel(x, y, glm::vec4(0.0f));
        continue;
      }
      float shade;
      if (p.y > 0.22f) {  // crown: the table in the middle, bevels either side
        shade = std::abs(p.x) < 0.32f + (0.62f - p.y) * 0.3f ? 1.25f : (p.x < 0 ? 1.1f : 0.85f);
      } else {  // pavilion: three facets meeting at the point
        const float split = 0.36f * (p.y + 0.88f) / 1.1f;
        shade = p.x < -split ? 1.0f : (p.x > split ? 0.62f : 0.8f);
      }
      glm::vec3 c = glm::min(base * shade + glm::vec3(shade > 1.2f ? 0.12f : 0.0f), glm::vec3(1.0f));
      if (d > -2.5f * px) c *= 0.7f;  // a darker rim
      // A sparkle on the table.
      const float s = glm::length((p - glm::vec2(-0.28f, 0.45f)) * glm::vec2(1.0f, 1.6f));
      c = glm::mix(c, glm::vec3(1.0f), Smooth(0.16f, 0.04f, s));
      tex.SetPixel(x, y, {c, Smooth(px, -px, d)});
    }
}

// Soft rays fanning out from the centre; white, tinted by the image.
void PaintShine(Texture2D& tex) {
  constexpr int n = 256;
  constexpr int rays = 14;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const glm::vec2 p = Unit(x, y, n);
      const float r = glm::length(p);
      const float a = std::atan2(p.y, p.x);
      const float ray = std::pow(0.5f + 0.5f * std::cos(a * rays), 4.0f);
      const float fade = Smooth(1.0f, 0.15f, r);
      const float core = Smooth(0.55f, 0.0f, r) * 0.6f;
      tex.SetPixel(x, y, {1, 1, 1, std::min(1.0f, ray * fade * 0.75f + core)});
    }
}

// A circular arrow (restart), white.
void PaintRestart(Texture2D& tex) {
  constexpr int n = 128;
  const float px = 2.0f / n;
  const float radius = 0.58f, half = 0.11f;
  const float gapFrom = glm::radians(20.0f), gapTo = glm::radians(75.0f);  // the arc leaves this open
  const glm::vec2 end(std::cos(gapTo), std::sin(gapTo));                     // where the head sits
  const glm::vec2 along(-end.y, end.x);                                       // anticlockwise travel
  const glm::vec2 tip = end * radius - along * 0.34f;
  const glm::vec2 head[] = {end * (radius - 0.27f), tip, end * (radius + 0.27f)};  // counter-clockwise
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const glm::vec2 p = Unit(x, y, n);
      float a = std::atan2(p.y, p.x);
      if (a < 0) a += glm::two_pi<float>();
      const bool inArc = a < gapFrom || a > gapTo;
      const float ring = inArc ? std::abs(glm::length(p) - radius) - half : 1.0f;
      const float arrow = ConvexDistance(p, head, 3);
      const float d = std::min(ring, arrow);
      tex.SetPixel(x, y, {1, 1, 1, Smooth(px, -px, d)});
    }
}

// A white rounded rectangle of w x h pixels, cached by size.
std::shared_ptr<Texture2D> RoundedTexture(int w, int h, float radius) {
  static std::map<std::tuple<int, int, int>, std::shared_ptr<Texture2D>> cache;
  auto& slot = cache[{w, h, static_cast<int>(radius)}];
  if (slot) return slot;
  slot = Texture2D::Painted(w, h, [w, h, radius](Texture2D& tex) {
    const glm::vec2 halfSize(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const glm::vec2 p(static_cast<float>(x) + 0.5f - halfSize.x, static_cast<float>(y) + 0.5f - halfSize.y);
        const glm::vec2 q = glm::abs(p) - (halfSize - radius);
        const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
        tex.SetPixel(x, y, {1, 1, 1, std::clamp(0.5f - d, 0.0f, 1.0f)});
      }
  });
  return slot;
}

// Painted when first shown (Texture2D::Painted): never in a headless run.
struct Art {
  std::shared_ptr<Texture2D> gem = Texture2D::Painted(128, 128, PaintGem);
  std::shared_ptr<Texture2D> shine = Texture2D::Painted(256, 256, PaintShine);
  std::shared_ptr<Texture2D> restart = Texture2D::Painted(128, 128, PaintRestart);
  std::shared_ptr<SpriteAsset> textSprites = [this] {
    auto s = std::make_shared<SpriteAsset>();
    s->sprites.push_back({gem});  // <sprite=0>: the gem icon
    return s;
  }();
};
const Art& Pictures() {
  static const Art art;
  return art;
}

// ---- Colours -------------------------------------------------------------------

constexpr glm::vec4 kInk{0.12f, 0.11f, 0.26f, 0.62f};     // translucent plates behind HUD items
constexpr glm::vec4 kPaper{0.99f, 0.97f, 0.93f, 1.0f};    // the gem box
constexpr glm::vec4 kPaperInk{0.28f, 0.18f, 0.38f, 1.0f};  // text on the box
constexpr glm::vec4 kWhite{1.0f};
constexpr glm::vec4 kNext{0.30f, 0.78f, 0.46f, 1.0f};
constexpr glm::vec4 kRetry{0.98f, 0.55f, 0.30f, 1.0f};
constexpr glm::vec4 kShine{1.0f, 0.86f, 0.45f, 0.9f};

// ---- Layout helpers -------------------------------------------------------------

GameObject* Place(GameObject* o, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return o;
}

GameObject* Box(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos,
                glm::vec2 size) {
  return Place(CreateUIObject(name, parent), anchor, pivot, pos, size);
}

Image* Picture(GameObject* o, const std::shared_ptr<Texture2D>& tex, glm::vec4 colour, bool raycast = false) {
  auto* img = o->AddComponent<Image>();
  if (tex) img->SetSprite({tex});
  img->SetColor(colour);
  img->raycastTarget = raycast;
  return img;
}

// A rounded plate whose texture matches its size, so the corners stay round.
Image* Plate(GameObject* o, glm::vec2 size, float radius, glm::vec4 colour, bool raycast = false) {
  return Picture(o, RoundedTexture(static_cast<int>(size.x), static_cast<int>(size.y), radius), colour, raycast);
}

Text* Label(GameObject* o, const std::string& text, float size, glm::vec4 colour,
            TextAlignment align = TextAlignment::Center) {
  auto* t = o->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(colour);
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

// The area inside the safe margins, stretched over its parent.
GameObject* SafeFrame(Transform* parent, const Tunables& t) {
  const float side = t.F("/screens/safeArea/side", 36);
  const float bottom = t.F("/screens/safeArea/bottom", 48);
  // Displays taller than 16:9 have a notch or a punch-hole at the top.
  const float top = t.F("/screens/safeArea/top", 48) +
                    (Halvik::Utilities::Helper::IsNarrowDisplay() ? t.F("/screens/safeArea/notch", 72) : 0.0f);
  GameObject* o = CreateUIObject("SafeArea", parent);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({-2 * side, -(top + bottom)});
  rt->SetAnchoredPosition({0, (bottom - top) * 0.5f});
  return o;
}

// A panel: its object stretched over the screen, its canvas (switched off
// while hidden) and content group on a child, as the panel base expects.
struct PanelParts {
  GameObject* root;
  Canvas* canvas;
  CanvasGroup* group;
};
PanelParts PanelShell(const std::string& name, Transform* parent) {
  GameObject* root = CreateUIObject(name, parent);
  root->GetComponent<RectTransform>()->Stretch();
  GameObject* c = CreateUIObject("Canvas", &root->GetTransform());
  c->GetComponent<RectTransform>()->Stretch();
  auto* canvas = c->AddComponent<Canvas>();
  auto* group = c->AddComponent<CanvasGroup>();
  return {root, canvas, group};
}

template <class P>
P* AddPanel(const PanelParts& parts, const Tunables& t, const std::string& key) {
  auto* p = parts.root->AddComponent<P>();
  p->m_Canvas = parts.canvas;
  p->m_Panel = parts.group;
  const std::string base = "/screens/" + key + "/";
  p->m_AnimateInDuration = t.F((base + "animateIn").c_str(), 0.3f);
  p->m_AnimateOutDuration = t.F((base + "animateOut").c_str(), 0.25f);
  p->m_ShowDelay = t.F((base + "showDelay").c_str(), 0.0f);
  return p;
}

// A full-screen dim behind a screen; it also swallows touches meant for the board.
CanvasGroup* Modal(Transform* parent, glm::vec4 colour) {
  GameObject* m = CreateUIObject("Modal", parent);
  m->GetComponent<RectTransform>()->Stretch();
  Picture(m, nullptr, colour, /*raycast=*/true);
  return m->AddComponent<CanvasGroup>();
}

Button* MakeButton(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos,
                   glm::vec2 size, glm::vec4 colour, bool popOnlyWhenInteractable) {
  GameObject* o = Box(name, parent, anchor, pivot, pos, size);
  Image* img = Plate(o, size, std::min(size.x, size.y) * 0.3f, colour, /*raycast=*/true);
  auto* b = o->AddComponent<Button>();
  b->SetTargetGraphic(img);
  b->colors.pressedColor = {0.82f, 0.82f, 0.82f, 1};
  b->colors.disabledColor = {1, 1, 1, 1};  // a locked button keeps its colour; it is only not live
  auto* pop = o->AddComponent<Halvik::UI::ButtonClickPop>();
  pop->m_RootRect = o->GetComponent<RectTransform>();
  pop->m_Button = b;
  pop->m_DisableWhenNotInteractable = popOnlyWhenInteractable;
  return b;
}

// ---- The gem burst, drawn on the canvas ---------------------------------------------

// Draws a particle system living in screen space (its object is a UI element,
// so world positions are pixels) as gem sprites over the canvas.
class UIParticleGraphic : public Graphic {
 public:
  const char* TypeName() const override { return "UIParticleGraphic"; }
  Ref<ParticleSystem> system;
  std::shared_ptr<Texture2D> texture;

  void Populate(Overlay& out, float alpha) override {
    const ParticleSystem* ps = system.Get();
    if (!ps) return;
    for (const Particle& p : ps->Particles()) {
      const glm::vec2 c(ps->WorldPosition(p));
      const float half = 0.5f * ps->SizeOf(p);
      out.AddRect(c - half, c + half, ps->ColorOf(p) * Color() * glm::vec4(1, 1, 1, alpha), texture.get());
    }
  }
};

// ---- The panels ------------------------------------------------------------------

void BuildCaption(Transform* ui, const Tunables& t) {
  PanelParts parts = PanelShell("LevelProgressionUI", ui);
  auto* panel = AddPanel<Halvik::Ostra::UI::LevelProgressionUI>(parts, t, "caption");
  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  const glm::vec2 size(440, 120);
  GameObject* plate = Box("CaptionPlate", &safe->GetTransform(), {0.5f, 1}, {0.5f, 1}, {0, 0}, size);
  Plate(plate, size, 60, kInk);
  GameObject* text = Box("LevelText", &plate->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  panel->m_LevelText = Label(text, "Level", 68, kWhite);
}

void BuildRestartButton(Transform* ui, const Tunables& t) {
  PanelParts parts = PanelShell("RestartButtonUI", ui);
  auto* panel = AddPanel<Halvik::Ostra::UI::RestartButtonUI>(parts, t, "restartButton");
  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  Button* b = MakeButton(LevelButtons::kRestart, &safe->GetTransform(), {0, 1}, {0, 1}, {0, 0}, {120, 120}, kInk, false);
  Picture(Box("Icon", &b->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {84, 84}), Pictures().restart, kWhite);
  panel->m_RestartButton = b;
}

Halvik::Ostra::UI::GemLabel* BuildGemLabel(Transform* ui, const Tunables& t, int sortingOrder) {
  PanelParts parts = PanelShell("GemLabel", ui);
  // Above the screens' backdrops: the banked gems arrive here while the winning screen is up.
  parts.canvas->overrideSorting = true;
  parts.canvas->SetSortingOrder(sortingOrder);
  auto* label = parts.root->AddComponent<Halvik::Ostra::UI::GemLabel>();
  label->m_Canvas = parts.canvas;
  label->m_Panel = parts.group;
  label->m_AnimateInDuration = t.F("/gems/label/animateIn", 0.3f);
  label->m_AnimateOutDuration = t.F("/gems/label/animateOut", 0.2f);
  label->m_ShowDelay = t.F("/gems/label/showDelay", 0.0f);
  label->m_UsePopAnimation = true;
  label->m_DelayBeforeUpdateText = t.F("/gems/label/delayBeforeUpdateText", 0.8f);
  label->m_GemCollectSFX = t.Get<std::string>("/gems/bankedSound", "GemsBanked");

  // The frame holds the icon and the margins; the container spans it plus
  // the text's width (its size delta), growing leftwards from the corner.
  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  GameObject* frame = Box("LabelFrame", &safe->GetTransform(), {1, 1}, {1, 1}, {0, 0}, {150, 120});
  GameObject* container = CreateUIObject("LabelContainer", &frame->GetTransform());
  auto* crt = container->GetComponent<RectTransform>();
  crt->SetAnchors({0, 0}, {1, 1});
  crt->SetPivot({1, 0.5f});
  crt->SetSizeDelta({0, 0});
  Plate(container, {520, 120}, 60, kInk);
  GameObject* icon = Box("GemIcon", &container->GetTransform(), {0, 0.5f}, {0, 0.5f}, {18, 0}, {88, 88});
  Picture(icon, Pictures().gem, kWhite);
  GameObject* text = Box("GemCount", &container->GetTransform(), {1, 0.5f}, {1, 0.5f}, {-30, 0}, {420, 110});
  label->m_TotalGemInAccountText = Label(text, "0", 68, kWhite, TextAlignment::Right);
  label->m_LabelContainer = crt;
  label->m_AnimateToPosition = icon;
  label->m_PopRect = frame->GetComponent<RectTransform>();
  return label;
}

void BuildCompletedScreen(Transform* ui, const Tunables& t, Halvik::Ostra::UI::GemLabel* label, float scale) {
  PanelParts parts = PanelShell("LevelCompletedUI", ui);
  auto* panel = AddPanel<Halvik::Ostra::UI::LevelCompletedUI>(parts, t, "completed");
  panel->m_HasModal = true;
  panel->m_ModalCanvasGroup = Modal(&parts.canvas->GetTransform(), {0.06f, 0.05f, 0.16f, 0.62f});
  panel->m_UsePopAnimation = true;
  panel->m_DelayToLoadNextLevel = t.F("/screens/completed/delayToLoadNextLevel", 1.6f);
  panel->m_DelayForGemContainerToPop = t.F("/screens/completed/delayForGemContainerToPop", 0.15f);
  panel->m_DurationForScaleUpGemContainer = t.F("/screens/completed/scaleUpGemContainer", 0.4f);
  panel->m_DurationForScaleDownGemContainer = t.F("/screens/completed/scaleDownGemContainer", 0.25f);
  panel->m_NextButtonHideDuration = t.F("/screens/completed/nextButtonHide", 0.2f);

  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  GameObject* content = CreateUIObject("Content", &safe->GetTransform());
  content->GetComponent<RectTransform>()->Stretch();
  panel->m_PopRect = content->GetComponent<RectTransform>();

  Label(Box("Title", &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 500}, {1000, 140}), "Level Completed!", 88,
        kWhite);
  GameObject* shine = Box("RadialShine", &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {860, 860});
  Picture(shine, Pictures().shine, kShine);
  panel->m_RadialShine = shine;
  const glm::vec2 boxSize(420, 230);
  GameObject* box = Box("GemContainer", &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, boxSize);
  Plate(box, boxSize, 56, kPaper);
  Text* count = Label(Box("GemsCountText", &box->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, boxSize), "+0", 104,
                      kPaperInk);
  count->SetSpriteAsset(Pictures().textSprites);
  panel->m_GemContainer = box;
  panel->m_GemsCountText = count;

  Button* next = MakeButton(LevelButtons::kNext, &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -330}, {480, 150},
                            kNext, /*popOnlyWhenInteractable=*/true);
  Label(Box("Label", &next->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {480, 150}), "Next", 72, kWhite);
  panel->m_NextButton = next;

  // The burst starts at the box and is pulled into the label's icon; its
  // speeds, sizes and pull are in pixels, so they follow the canvas scale.
  GameObject* burstObj = Box("GemBurst", &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {10, 10});
  auto* ps = burstObj->AddComponent<ParticleSystem>();
  ParticleSettings& s = ps->Settings();
  s.bursts = {{0.0f, t.Get<int>("/gems/burst/count", 14)}};
  s.maxParticles = 64;
  s.duration = 1.0f;
  s.lifetime = {t.F("/gems/burst/lifetime", 3.0f), t.F("/gems/burst/lifetime", 3.0f)};
  s.speed = {t.F("/gems/burst/speedMin", 500) * scale, t.F("/gems/burst/speedMax", 1100) * scale};
  s.size = {t.F("/gems/burst/sizeMin", 54) * scale, t.F("/gems/burst/sizeMax", 72) * scale};
  s.coneAngle = 180.0f;
  s.drag = t.F("/gems/burst/drag", 2.0f);
  s.sizeOverLife.keys = {{0.0f, 0.3f}, {0.06f, 1.0f}};
  s.colorOverLife.keys = {{0.0f, glm::vec4(1)}, {0.9f, glm::vec4(1)}, {1.0f, glm::vec4(1, 1, 1, 0)}};
  s.unscaledTime = true;
  s.externalForces = true;
  auto* draw = burstObj->AddComponent<UIParticleGraphic>();
  draw->system = ps;
  draw->texture = Pictures().gem;
  draw->raycastTarget = false;
  auto* burst = burstObj->AddComponent<Halvik::Ostra::GemCollectionParticle>();
  burst->m_ParticleSystem = ps;
  burst->m_ParticleEmitDuration = t.F("/gems/burst/emitDuration", 0.45f);
  burst->m_ParticleCollectionForce = t.F("/gems/burst/collectionForce", 9000) * scale;
  if (GameObject* target = label->m_AnimateToPosition.Get()) {
    auto* field = target->AddComponent<ParticleForceField>();
    field->SetAbsorbRadius(t.F("/gems/burst/absorbRadius", 40) * scale);
    field->SetDrag(t.F("/gems/burst/fieldDrag", 0.8f));
    burst->m_ForceField = field;
  }
  panel->m_GemCollectionParticle = burst;
  panel->m_GemLabel = label;
}

void BuildFailedScreen(Transform* ui, const Tunables& t) {
  PanelParts parts = PanelShell("LevelFailedUI", ui);
  auto* panel = AddPanel<Halvik::Ostra::UI::LevelFailedUI>(parts, t, "failed");
  panel->m_HasModal = true;
  panel->m_ModalCanvasGroup = Modal(&parts.canvas->GetTransform(), {0.22f, 0.04f, 0.10f, 0.58f});
  panel->m_UsePopAnimation = true;
  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  GameObject* content = CreateUIObject("Content", &safe->GetTransform());
  content->GetComponent<RectTransform>()->Stretch();
  panel->m_PopRect = content->GetComponent<RectTransform>();
  Label(Box("Title", &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 220}, {1000, 140}), "Level Failed", 96,
        kWhite);
  Button* b = MakeButton(LevelButtons::kFailedRestart, &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {480, 150},
                         kRetry, /*popOnlyWhenInteractable=*/true);
  Picture(Box("Icon", &b->GetTransform(), {0, 0.5f}, {0, 0.5f}, {44, 0}, {84, 84}), Pictures().restart, kWhite);
  Label(Box("Label", &b->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 0}, {340, 150}), "Retry", 72, kWhite);
  panel->m_RestartButton = b;
}

// Told once when progress cannot be saved; it sits low, over nothing that is played.
void BuildSaveNotice(Transform* ui, const Tunables& t) {
  PanelParts parts = PanelShell("SaveNoticeUI", ui);
  auto* panel = AddPanel<Halvik::Ostra::UI::SaveNoticeUI>(parts, t, "saveNotice");
  panel->m_ShowDuration = t.F("/screens/saveNotice/duration", 4.0f);
  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  const glm::vec2 size(900, 110);
  GameObject* plate = Box("NoticePlate", &safe->GetTransform(), {0.5f, 0}, {0.5f, 0}, {0, 0}, size);
  Plate(plate, size, 55, kInk);
  Label(Box("NoticeText", &plate->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size), "Progress cannot be saved", 56,
        kWhite);
}

}  // namespace

void BuildLevelUI(LevelSceneContext& ctx) {
  const Tunables t{ctx.tunables};
  GameObject* root = GameObject::Create("LevelUI");
  root->SetActive(false);  // every panel wakes below, with its references set
  auto* canvas = root->AddComponent<Canvas>();
  const auto ref = t.Get<std::vector<float>>("/screens/canvas/referenceResolution", {1080, 1920});
  canvas->referenceResolution = {ref.at(0), ref.at(1)};
  // The reference rectangle always fits: taller phones match its width and
  // gain height, wider screens (tablets, folded-out phones) match its height.
  const float aspect = static_cast<float>(Screen::Width()) / static_cast<float>(std::max(1, Screen::Height()));
  canvas->matchWidthOrHeight = aspect > ref.at(0) / ref.at(1) ? 1.0f : 0.0f;
  const int order = t.Get<int>("/screens/canvas/sortingOrder", 10);
  canvas->SetSortingOrder(order);
  Transform* ui = &root->GetTransform();

  BuildCaption(ui, t);
  BuildRestartButton(ui, t);
  // The label is built before the winning screen, which hands it the burst's
  // target, and after it in the sibling order once it shows.
  Halvik::Ostra::UI::GemLabel* label = BuildGemLabel(ui, t, order + 10);
  BuildCompletedScreen(ui, t, label, canvas->ScaleFactor());
  BuildFailedScreen(ui, t);
  BuildSaveNotice(ui, t);
  root->SetActive(true);
}

}  // namespace Ostra::App
