// Level scene part: the level's screens on one canvas laid out for a phone
// held upright, at any aspect ratio. Everything that sits at an edge keeps
// clear of a safe margin (more at the top of tall displays, where notches
// and status bars live):
//
//   top left: restart button, under it the level select and the settings
//   top centre: "Level N"    top right: gem account
//   centre, when won:  shine behind the gem box, next button below
//   centre, when lost: "Level Failed" and its restart button
//   over it all, when opened from the HUD: the level select, the settings
//   bottom, on the first level until the first swipe: how to play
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
#include "engine/core/Templates.h"
#include "framework/ui/Slides.h"
#include "framework/ui/Tab.h"
#include "framework/ui/Tabs.h"
#include "framework/ui/ToggleButton.h"
#include "game/flow/LevelController.h"
#include "game/ui/FirstLevelHint.h"
#include "game/ui/LevelCompletedUI.h"
#include "game/ui/LevelFailedUI.h"
#include "game/ui/LevelProgressionUI.h"
#include "game/ui/LevelSelectUI.h"
#include "game/ui/LevelStarsUI.h"
#include "game/ui/RestartButtonUI.h"
#include "game/ui/SaveNoticeUI.h"
#include "game/ui/SettingsUI.h"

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

// Signed distance to a box with rounded corners, given q = |p - centre| -
// (half size - radius) (negative inside).
float RoundedBoxDistance(const glm::vec2& q, float radius) {
  return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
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

// A white shape on a clear square texture, from its signed distance
// (negative inside) at each pixel centre in [-1, 1]; the edge is smoothed
// over a pixel.
template <class Distance>
void PaintShape(Texture2D& tex, Distance distance) {
  const int n = tex.Width();
  const float px = 2.0f / static_cast<float>(n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) tex.SetPixel(x, y, {1, 1, 1, Smooth(px, -px, distance(Unit(x, y, n)))});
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
  const float radius = 0.58f, half = 0.11f;
  const float gapFrom = glm::radians(20.0f), gapTo = glm::radians(75.0f);  // the arc leaves this open
  const glm::vec2 end(std::cos(gapTo), std::sin(gapTo));                     // where the head sits
  const glm::vec2 along(-end.y, end.x);                                       // anticlockwise travel
  const glm::vec2 tip = end * radius - along * 0.34f;
  const glm::vec2 head[] = {end * (radius - 0.27f), tip, end * (radius + 0.27f)};  // counter-clockwise
  PaintShape(tex, [&](const glm::vec2& p) {
    float a = std::atan2(p.y, p.x);
    if (a < 0) a += glm::two_pi<float>();
    const bool inArc = a < gapFrom || a > gapTo;
    const float ring = inArc ? std::abs(glm::length(p) - radius) - half : 1.0f;
    return std::min(ring, ConvexDistance(p, head, 3));
  });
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
        const float d = RoundedBoxDistance(q, radius);
        tex.SetPixel(x, y, {1, 1, 1, std::clamp(0.5f - d, 0.0f, 1.0f)});
      }
  });
  return slot;
}

// A five-pointed star, white, point up.
void PaintStar(Texture2D& tex) {
  const float outer = 0.96f, inner = 0.42f;
  const float sector = glm::two_pi<float>() / 5.0f;
  // One edge, from the outer point on the x axis to the inner corner half a sector on.
  const glm::vec2 tip(outer, 0.0f), corner(inner * std::cos(sector * 0.5f), inner * std::sin(sector * 0.5f));
  const glm::vec2 e = glm::normalize(corner - tip);
  const glm::vec2 outward(e.y, -e.x);
  PaintShape(tex, [&](const glm::vec2& unit) {
    const glm::vec2 p = unit - glm::vec2(0.0f, 0.04f);
    // Fold the point into the first half-sector, measured from the top point.
    float a = std::atan2(p.x, p.y);
    a = std::fmod(std::fmod(a, sector) + sector, sector);
    if (a > sector * 0.5f) a = sector - a;
    const glm::vec2 q = glm::length(p) * glm::vec2(std::cos(a), std::sin(a));
    return glm::dot(q - tip, outward);
  });
}

// A padlock, white: a rounded body under a shackle.
void PaintLock(Texture2D& tex) {
  PaintShape(tex, [](const glm::vec2& p) {
    const glm::vec2 q = glm::abs(p - glm::vec2(0.0f, -0.32f)) - glm::vec2(0.62f - 0.12f, 0.5f - 0.12f);
    const float body = RoundedBoxDistance(q, 0.12f);
    const glm::vec2 s = p - glm::vec2(0.0f, 0.25f);
    const float ring = s.y > 0 ? std::abs(glm::length(s) - 0.38f) - 0.1f : std::abs(std::abs(s.x) - 0.38f) - 0.1f;
    const float hole = glm::length(p - glm::vec2(0.0f, -0.28f)) - 0.1f;
    return std::max(std::min(body, ring), -hole);
  });
}

// Three rows of three rounded squares: the level select.
void PaintGrid(Texture2D& tex) {
  PaintShape(tex, [](const glm::vec2& p) {
    const glm::vec2 cell = p - glm::round(p / 0.66f) * 0.66f;  // nearest of the 3 x 3 centres
    const bool inside = std::abs(p.x) < 0.99f && std::abs(p.y) < 0.99f;
    const glm::vec2 q = glm::abs(cell) - glm::vec2(0.2f - 0.06f);
    return inside ? RoundedBoxDistance(q, 0.06f) : 1.0f;
  });
}

// A cog with eight teeth round a hole: the settings.
void PaintGear(Texture2D& tex) {
  PaintShape(tex, [](const glm::vec2& p) {
    const float a = std::atan2(p.y, p.x);
    const float tooth = Smooth(-0.25f, 0.25f, std::cos(a * 8.0f));
    const float r = glm::length(p);
    return std::max(r - (0.68f + 0.22f * tooth), 0.26f - r);
  });
}

// Painted when first shown (Texture2D::Painted): never in a headless run.
struct Art {
  std::shared_ptr<Texture2D> gem = Texture2D::Painted(128, 128, PaintGem);
  std::shared_ptr<Texture2D> star = Texture2D::Painted(128, 128, PaintStar);
  std::shared_ptr<Texture2D> lock = Texture2D::Painted(128, 128, PaintLock);
  std::shared_ptr<Texture2D> grid = Texture2D::Painted(128, 128, PaintGrid);
  std::shared_ptr<Texture2D> gear = Texture2D::Painted(128, 128, PaintGear);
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
constexpr glm::vec4 kCard{0.17f, 0.15f, 0.33f, 0.97f};   // the menus' cards
constexpr glm::vec4 kTile{0.36f, 0.33f, 0.62f, 1.0f};    // a level that can be played
constexpr glm::vec4 kTileFurthest{0.30f, 0.78f, 0.46f, 1.0f};
constexpr glm::vec4 kTileLocked{0.25f, 0.23f, 0.40f, 1.0f};
constexpr glm::vec4 kStar{1.0f, 0.80f, 0.22f, 1.0f};
constexpr glm::vec4 kNoStar{1.0f, 1.0f, 1.0f, 0.22f};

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

// The HUD's buttons, in a column at the top left: restart, then the level
// select and the settings. They come and go with the restart button.
struct HudButtons {
  Button* select;
  Button* settings;
};

HudButtons BuildRestartButton(Transform* ui, const Tunables& t) {
  PanelParts parts = PanelShell("RestartButtonUI", ui);
  auto* panel = AddPanel<Halvik::Ostra::UI::RestartButtonUI>(parts, t, "restartButton");
  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  auto hud = [&](const char* name, float y, const std::shared_ptr<Texture2D>& icon, float iconSize) {
    Button* b = MakeButton(name, &safe->GetTransform(), {0, 1}, {0, 1}, {0, y}, {120, 120}, kInk, false);
    Picture(Box("Icon", &b->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(iconSize)), icon, kWhite);
    return b;
  };
  panel->m_RestartButton = hud(LevelButtons::kRestart, 0, Pictures().restart, 84);
  return {hud(LevelButtons::kSelect, -136, Pictures().grid, 72), hud(LevelButtons::kSettings, -272, Pictures().gear, 80)};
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

  // The stars above the box, the middle one larger and higher; the swipes
  // against par under it.
  // On the panel's own object, which stays awake while the screen is hidden.
  auto* stars = parts.root->AddComponent<Halvik::Ostra::UI::LevelStarsUI>();
  for (int i = 0; i < 3; ++i) {
    const float side = i == 1 ? 170.0f : 130.0f;
    GameObject* star = Box("Star" + std::to_string(i + 1), &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                           {static_cast<float>(i - 1) * 165.0f, i == 1 ? 345.0f : 320.0f}, glm::vec2(side));
    stars->m_Stars[static_cast<size_t>(i)] = Picture(star, Pictures().star, kNoStar);
  }
  stars->m_SwipesText =
      Label(Box("SwipesText", &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -115}, {900, 80}), "", 52, kWhite);
  stars->m_EarnedColor = kStar;
  stars->m_MissedColor = kNoStar;
  stars->m_FirstStarDelay = t.F("/screens/stars/firstDelay", 0.45f);
  stars->m_StarInterval = t.F("/screens/stars/interval", 0.18f);
  stars->m_StarPopDuration = t.F("/screens/stars/pop", 0.3f);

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

// A menu's card over a dim: its title at the top, its close button in the
// top right corner. Returns the card, to fill.
GameObject* MenuCard(const PanelParts& parts, Halvik::Ostra::UI::MenuPanelUI* menu, const Tunables& t,
                     const std::string& title, const char* closeName, glm::vec2 size) {
  menu->m_HasModal = true;
  menu->m_ModalCanvasGroup = Modal(&parts.canvas->GetTransform(), {0.05f, 0.04f, 0.12f, 0.66f});
  menu->m_UsePopAnimation = true;
  GameObject* safe = SafeFrame(&parts.canvas->GetTransform(), t);
  GameObject* content = CreateUIObject("Content", &safe->GetTransform());
  content->GetComponent<RectTransform>()->Stretch();
  menu->m_PopRect = content->GetComponent<RectTransform>();
  GameObject* card = Box("Card", &content->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  Plate(card, size, 64, kCard, /*raycast=*/true);
  Label(Box("Title", &card->GetTransform(), {0.5f, 1}, {0.5f, 1}, {0, -40}, {size.x - 300, 120}), title, 80, kWhite);
  Button* close = MakeButton(closeName, &card->GetTransform(), {1, 1}, {1, 1}, {-30, -30}, {120, 120}, kRetry, false);
  Label(Box("Label", &close->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120}), "X", 68, kWhite);
  menu->m_CloseButton = close;
  menu->m_Input = SceneManager::Find("Input");
  return card;
}

// The level select: a page per world of the pack, 12 levels each in a grid
// of three by four, with page arrows and a dot per world under the grid. The
// pages are made when the select first opens.
void BuildLevelSelect(Transform* ui, const Tunables& t, Button* open, int levelCount) {
  using Halvik::Ostra::UI::LevelSelectUI;
  namespace Slider = Halvik::UI::Slider;
  PanelParts parts = PanelShell("LevelSelectUI", ui);
  auto* menu = AddPanel<LevelSelectUI>(parts, t, "select");
  menu->m_OpenButton = open;
  GameObject* card = MenuCard(parts, menu, t, "Levels", LevelButtons::kSelectClose, {980, 1560});
  menu->m_OpenColor = kTile;
  menu->m_FurthestColor = kTileFurthest;
  menu->m_LockedColor = kTileLocked;
  menu->m_StarColor = kStar;
  menu->m_NoStarColor = kNoStar;

  GameObject* carousel = Box("Worlds", &card->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {940, 1240});
  Picture(carousel, nullptr, glm::vec4(0.0f), /*raycast=*/true);  // where a sideways drag turns the page
  carousel->SetActive(false);
  auto* slides = carousel->AddComponent<Slider::Slides>();
  slides->m_SlideAnimationDuration = t.F("/screens/select/pageDuration", 0.4f);
  auto arrow = [&](const char* name, const char* glyph, float x) {
    Button* b = MakeButton(name, &carousel->GetTransform(), {0.5f, 0}, {0.5f, 0}, {x, 0}, {150, 110}, kTile, false);
    Label(Box("Glyph", &b->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {150, 110}), glyph, 72, kWhite);
    return b;
  };
  slides->m_ButtonPrev = arrow(LevelButtons::kWorldPrev, "<", -340);
  slides->m_ButtonNext = arrow(LevelButtons::kWorldNext, ">", 340);
  GameObject* dots = Box("Dots", &carousel->GetTransform(), {0.5f, 0}, {0.5f, 0.5f}, {0, 55}, {10, 10});
  slides->m_SliderIndicatorHolder = dots;
  if (!Templates::Has("WorldDot"))
    Templates::Register({"WorldDot", "SlideIndexIndicator", nlohmann::json::object(), [](Transform* parent) {
                           GameObject* d = CreateUIObject("Dot", parent);
                           d->GetComponent<RectTransform>()->SetSizeDelta({30, 30});
                           auto* dot = d->AddComponent<Halvik::UI::Slider::SlideIndexIndicator>();
                           dot->m_Image = Picture(d, RoundedTexture(30, 30, 15), kWhite);
                           dot->m_SelectedColor = kWhite;
                           dot->m_DeselectedColor = {1, 1, 1, 0.3f};
                           return d;
                         }});
  slides->m_SliderIndicatorTemplate = "WorldDot";
  carousel->SetActive(true);
  menu->m_Slides = slides;
  menu->m_BuildPages = [levelCount](LevelSelectUI& select) {
    Slider::Slides* slides = select.m_Slides.Get();
    if (!slides) return;
    GameObject* carousel = slides->GetGameObject();
    LevelSelectUI* menu = &select;
    const int worlds = std::max(1, (levelCount + LevelSelectUI::LEVELS_PER_WORLD - 1) / LevelSelectUI::LEVELS_PER_WORLD);
    const glm::vec2 tile(250, 215);
    for (int w = 0; w < worlds; ++w) {
      GameObject* page = Box("World" + std::to_string(w + 1), &carousel->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40},
                             {900, 1100});
      const int first = w * LevelSelectUI::LEVELS_PER_WORLD;
      const int last = std::min(levelCount, first + LevelSelectUI::LEVELS_PER_WORLD);
      Label(Box("WorldTitle", &page->GetTransform(), {0.5f, 1}, {0.5f, 1}, {0, 0}, {900, 90}),
            "World " + std::to_string(w + 1) + "   " + std::to_string(first + 1) + "-" + std::to_string(last), 56,
            {1, 1, 1, 0.8f});
      for (int i = first; i < last; ++i) {
        const int cell = i - first;
        const glm::vec2 at(static_cast<float>(cell % 3 - 1) * 285.0f, 300.0f - static_cast<float>(cell / 3) * 240.0f);
        Button* b = MakeButton(LevelButtons::LevelName(i), &page->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, at, tile,
                               kWhite, false);
        LevelSelectUI::LevelButton lb;
        lb.button = b;
        lb.plate = b->GetComponent<Image>();
        lb.number = Label(Box("Number", &b->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 25}, {240, 110}),
                          std::to_string(i + 1), 76, kWhite);
        GameObject* lock = Box("Lock", &b->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 96});
        Picture(lock, Pictures().lock, {1, 1, 1, 0.55f});
        lb.lock = lock;
        for (int s = 0; s < 3; ++s)
          lb.stars[static_cast<size_t>(s)] =
              Picture(Box("Star" + std::to_string(s + 1), &b->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                          {static_cast<float>(s - 1) * 58.0f, -58}, {52, 52}),
                      Pictures().star, kNoStar);
        menu->m_LevelButtons.push_back(lb);
      }
      slides->m_Slides.emplace_back(page->AddComponent<Slider::Slide>());
    }
    slides->Init();
    const float spacing = std::min(48.0f, 420.0f / static_cast<float>(worlds));
    for (size_t i = 0; i < slides->Indicators().size(); ++i)
      slides->Indicators()[i]->GetComponent<RectTransform>()->SetAnchoredPosition(
          {(static_cast<float>(i) - 0.5f * static_cast<float>(worlds - 1)) * spacing, 0});
  };
}

// The settings: a tab of switches (sound, music, vibration) and a tab that
// tells how to play.
void BuildSettings(Transform* ui, const Tunables& t, Button* open) {
  using Halvik::Ostra::UI::Setting;
  using Halvik::UI::ToggleButton;
  namespace Tabs = Halvik::UI::Tabs;
  PanelParts parts = PanelShell("SettingsUI", ui);
  auto* menu = AddPanel<Halvik::Ostra::UI::SettingsUI>(parts, t, "settings");
  menu->m_OpenButton = open;
  GameObject* card = MenuCard(parts, menu, t, "Settings", LevelButtons::kSettingsClose, {940, 1100});

  auto toggleButton = [&](const char* name, Transform* parent, glm::vec2 at, glm::vec2 size) {
    Button* b = MakeButton(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size, kWhite, false);
    return b->GetGameObject()->AddComponent<ToggleButton>();
  };
  GameObject* bar = Box("TabBar", &card->GetTransform(), {0.5f, 1}, {0.5f, 1}, {0, -190}, {860, 120});
  bar->SetActive(false);
  std::vector<Engine::Ref<Tabs::Tab>> tabs;
  const std::pair<const char*, const char*> tabNames[] = {{LevelButtons::kSettingsTab, "Switches"},
                                                          {LevelButtons::kHelpTab, "How to play"}};
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 2; ++i) {
    ToggleButton* tb = toggleButton(tabNames[i].first, &bar->GetTransform(), {static_cast<float>(i) * 430.0f - 215.0f, 0},
                                    {410, 110});
    Label(Box("Label", &tb->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {410, 110}), tabNames[i].second, 52, kWhite);
    GameObject* body = Box("Body" + std::to_string(i + 1), &card->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120},
                           {860, 700});
    bodies.push_back(body);
    tabs.emplace_back(tb->GetGameObject()->AddComponent<Tabs::Tab>(tb, body));
  }
  auto* tabBar = bar->AddComponent<Tabs::Tabs>(tabs);
  tabBar->m_ButtonSelectColor = kTileFurthest;
  tabBar->m_ButtonDeselectColor = kTileLocked;
  tabBar->m_TextSelectColor = kWhite;
  tabBar->m_TextDeselectColor = {1, 1, 1, 0.6f};
  bar->SetActive(true);

  const std::tuple<const char*, const char*, Setting> switches[] = {
      {LevelButtons::kSoundToggle, "Sound", Setting::Sound},
      {LevelButtons::kMusicToggle, "Music", Setting::Music},
      {LevelButtons::kVibrationToggle, "Vibration", Setting::Vibration}};
  for (int i = 0; i < 3; ++i) {
    const auto& [name, title, setting] = switches[i];
    ToggleButton* tb = toggleButton(name, &bodies[0]->GetTransform(), {0, 220.0f - static_cast<float>(i) * 190.0f}, {760, 160});
    Label(Box("Label", &tb->GetTransform(), {0, 0.5f}, {0, 0.5f}, {50, 0}, {420, 160}), title, 64, kWhite, TextAlignment::Left);
    Text* state = Label(Box("State", &tb->GetTransform(), {1, 0.5f}, {1, 0.5f}, {-50, 0}, {220, 160}), "On", 64, kWhite,
                        TextAlignment::Right);
    tb->SetColorForSelection(kTileFurthest, kWhite);
    tb->SetColorForDeselection(kTileLocked, {1, 1, 1, 0.6f});
    menu->m_Switches[static_cast<size_t>(i)] = {setting, tb, state};
  }
  Text* help = Label(Box("HowToPlay", &bodies[1]->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {780, 660}),
                     "Swipe to slide. You keep going until something stops you.\n\n"
                     "Stop on the glowing end to win the level.\n\n"
                     "Mind the hammers, spikes, saws and guards: watch their timing.\n\n"
                     "Fewer swipes earn more stars: three at the level's best.",
                     48, kWhite, TextAlignment::Left);
  help->SetWordWrap(true);
}

// How to play on the first level: a fingertip stroking the first move.
void BuildFirstLevelHint(Transform* ui, Canvas* canvas, const Tunables& t) {
  GameObject* root = CreateUIObject("FirstLevelHint", ui);
  root->GetComponent<RectTransform>()->Stretch();
  auto* hint = root->AddComponent<Halvik::Ostra::UI::FirstLevelHint>();
  GameObject* hintRoot = CreateUIObject("Hint", &root->GetTransform());
  hintRoot->GetComponent<RectTransform>()->Stretch();
  GameObject* finger = Box("Finger", &hintRoot->GetTransform(), {0, 0}, {0.5f, 0.5f}, {0, 0}, {110, 110});
  Picture(finger, RoundedTexture(110, 110, 55), {0.12f, 0.11f, 0.26f, 0.45f});
  Picture(Box("Core", &finger->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56}), RoundedTexture(56, 56, 28),
          {0.98f, 0.55f, 0.30f, 1});
  GameObject* safe = SafeFrame(&hintRoot->GetTransform(), t);
  const glm::vec2 size(760, 110);
  GameObject* plate = Box("HintPlate", &safe->GetTransform(), {0.5f, 0}, {0.5f, 0}, {0, 140}, size);
  Plate(plate, size, 55, kInk);
  Label(Box("HintText", &plate->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size), "Swipe to slide", 60, kWhite);
  hint->m_Canvas = canvas;
  hint->m_Root = hintRoot;
  hint->m_Finger = finger->GetComponent<RectTransform>();
  hint->m_FingerGroup = finger->AddComponent<CanvasGroup>();
  hint->m_StrokeLength = t.F("/screens/hint/stroke", 300);
  hint->m_Period = t.F("/screens/hint/period", 1.4f);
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
  const int levelCount = ctx.level ? ctx.level->TotalLevelNumber() : 0;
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
  BuildFirstLevelHint(ui, canvas, t);
  const HudButtons hud = BuildRestartButton(ui, t);
  // The label is built before the winning screen, which hands it the burst's
  // target, and after it in the sibling order once it shows.
  Halvik::Ostra::UI::GemLabel* label = BuildGemLabel(ui, t, order + 10);
  BuildCompletedScreen(ui, t, label, canvas->ScaleFactor());
  BuildFailedScreen(ui, t);
  BuildLevelSelect(ui, t, hud.select, levelCount);
  BuildSettings(ui, t, hud.settings);
  // A test level has no place in the pack to choose from.
  if (Halvik::Ostra::LevelController* level = ctx.level)
    if (level->m_CurrentLevelData) hud.select->GetGameObject()->SetActive(false);
  BuildSaveNotice(ui, t);
  root->SetActive(true);
}

}  // namespace Ostra::App
