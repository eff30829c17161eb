// `ostra --sandbox render`: lit low-poly blocks on a 9x16 board with fog into a
// gradient sky, soft shadows, a virtual camera rig, a UI panel with a button
// and a rich-text line with a sprite, and the circular wipe closing and opening.
#include <cmath>

#include "app/Sandbox.h"
#include "app/ScriptPlayer.h"
#include "engine/camera/Camera.h"
#include "engine/core/Core.h"
#include "engine/particles/Particles.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace Ostra::App {

namespace {

using namespace Engine;

// Cell (column, row) has its centre at (column * kCell, row * kCell) in x and z, so the board is
// not centred on the origin: its middle column, 4, lies at x = 2.8.
constexpr float kCell = 0.7f;
constexpr int kColumns = 9, kRows = 16;

struct Palette {
  std::shared_ptr<Material> tileA, tileB, wall, wallTop, gem, prop, trunk, leaves, ground, player;
};

Palette MakePalette() {
  Palette p;
  p.tileA = std::make_shared<Material>("TileA", "Lit", glm::vec4(0.92f, 0.80f, 0.60f, 1));
  p.tileB = std::make_shared<Material>("TileB", "Lit", glm::vec4(0.82f, 0.68f, 0.50f, 1));
  p.wall = std::make_shared<Material>("Wall", "Lit", glm::vec4(0.45f, 0.55f, 0.72f, 1));
  p.wallTop = std::make_shared<Material>("WallTop", "Lit", glm::vec4(0.58f, 0.68f, 0.85f, 1));
  p.gem = std::make_shared<Material>("Gem", "Lit", glm::vec4(0.30f, 0.85f, 0.75f, 1));
  p.prop = std::make_shared<Material>("Rock", "Lit", glm::vec4(0.62f, 0.60f, 0.58f, 1));
  p.trunk = std::make_shared<Material>("Trunk", "Lit", glm::vec4(0.55f, 0.38f, 0.25f, 1));
  p.leaves = std::make_shared<Material>("Leaves", "Lit", glm::vec4(0.42f, 0.70f, 0.38f, 1));
  p.ground = std::make_shared<Material>("Ground", "Lit", glm::vec4(0.55f, 0.72f, 0.50f, 1));
  p.player = std::make_shared<Material>("Player", "Lit", glm::vec4(0.95f, 0.45f, 0.35f, 1));
  return p;
}

// Position, scale and angles are all relative to the parent. Nothing placed here gets a collider;
// the scene is only looked at.
GameObject* Place(const std::string& name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<Material>& mat, glm::vec3 pos, glm::vec3 scale, glm::vec3 euler = {}) {
  GameObject* o = GameObject::Create(name, parent);
  o->GetTransform().SetLocalPosition(pos);
  o->GetTransform().SetLocalScale(scale);
  o->GetTransform().SetLocalEulerAngles(euler);
  o->AddComponent<MeshRenderer>(mesh, mat);
  return o;
}

class Spinner : public Component {
 public:
  const char* TypeName() const override { return "Spinner"; }
  void Update() override {
    // Scaling by the frame time keeps the speed the same at any frame rate: one full turn in four
    // seconds.
    angle_ += 90.0f * Time::DeltaTime();
    GetTransform().SetLocalEulerAngles({0, angle_, 0});
  }

 private:
  float angle_ = 0.0f;
};

void BuildBoard(Transform* root) {
  // Static, so the materials are made on the first call and shared by each board built after it.
  static const Palette p = MakePalette();
  auto cube = Mesh::Cube(), cyl = Mesh::Cylinder(8), cone = Mesh::Cone(7), sphere = Mesh::Sphere(8, 6),
       torus = Mesh::Torus(0.5f, 0.2f, 12, 6), capsule = Mesh::Capsule(10, 3);
  // Tiles reach down to y = -0.2, so the ground at -0.3 stays clear below them.
  auto ground = Place("Ground", root, Mesh::Plane(4), p.ground, {kCell * 4, -0.3f, kCell * 8}, {8, 1, 8});
  ground->GetComponent<MeshRenderer>()->castShadows = false;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const glm::vec3 at(static_cast<float>(c) * kCell, 0.0f, static_cast<float>(r) * kCell);
      // Walls fill the first and last columns, and columns 3 to 5 of rows 2, 7 and 12. Columns 1,
      // 2, 6 and 7 stay open there, so the bars can be passed on both sides.
      const bool edge = c == 0 || c == kColumns - 1 || (r % 5 == 2 && c > 2 && c < 6);
      if (edge) {
        Place("Wall", root, cube, p.wall, at + glm::vec3(0, 0.15f, 0), {kCell, 0.6f, kCell});
        // The cap's underside is at 0.445, just inside the wall whose top is at 0.45, so no gap
        // shows between them.
        Place("WallTop", root, cube, p.wallTop, at + glm::vec3(0, 0.47f, 0), {kCell * 0.9f, 0.05f, kCell * 0.9f});
      } else {
        // Neighbouring tiles alternate in colour, and the 0.96 factor leaves a thin groove between
        // them. Their top face is at y = 0.
        Place("Tile", root, cube, (r + c) % 2 ? p.tileA : p.tileB, at + glm::vec3(0, -0.1f, 0),
              {kCell * 0.96f, 0.2f, kCell * 0.96f});
        // Remainders spread the props without a random source, so the board is the same each time.
        // Row 1, column 5 gives 7 + 15 = 22, a multiple of 11, and gets a gem; row 4, column 6
        // gives 20 + 6 = 26, a multiple of 13, and gets a rock. The gem test comes first, so a
        // tile never holds both.
        if ((r * 7 + c * 3) % 11 == 0) {
          GameObject* gem = Place("Gem", root, torus, p.gem, at + glm::vec3(0, 0.3f, 0), glm::vec3(0.35f), {90, 0, 0});
          gem->AddComponent<Spinner>();
        } else if ((r * 5 + c) % 13 == 0) {
          Place("Rock", root, sphere, p.prop, at + glm::vec3(0, 0.08f, 0), {0.35f, 0.25f, 0.3f}, {0, 30, 0});
        }
      }
    }
  // Trees along the sides.
  for (int r = 0; r < kRows; r += 2)
    for (int side = 0; side < 2; ++side) {
      // Gives x = -1.26 on the left and 6.86 on the right, both 0.91 outside the outer faces of
      // the walls.
      const float x = side ? kCell * (kColumns + 0.8f) : -kCell * 1.8f;
      const glm::vec3 at(x, 0.0f, static_cast<float>(r) * kCell + 0.2f * static_cast<float>(side));
      Place("Trunk", root, cyl, p.trunk, at + glm::vec3(0, 0.1f, 0), {0.15f, 0.6f, 0.15f});
      Place("Leaves", root, cone, p.leaves, at + glm::vec3(0, 0.75f, 0), {0.7f, 0.9f, 0.7f});
    }
  // Column 4, row 1, a tile that the rules above leave without wall, gem or rock.
  Place("Player", root, capsule, p.player, {kCell * 4, 0.35f, kCell * 1}, {0.35f, 0.3f, 0.35f});
}

// A gem icon for the rich-text sprite set: a faceted diamond.
std::shared_ptr<SpriteAsset> MakeSprites() {
  constexpr int n = 64;
  auto tex = std::make_shared<Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres are mapped to -1..1 on both axes, with v flipped so that row 0 has the
      // largest v.
      const float u = (static_cast<float>(x) + 0.5f) / n * 2 - 1, v = 1 - (static_cast<float>(y) + 0.5f) / n * 2;
      // Lines of equal d are diamonds. Weighting v by 0.8 makes the shape taller than wide: it
      // ends at |u| = 0.95 to the sides, while its upper and lower tips would lie beyond the
      // texture and are cut flat.
      const float d = std::abs(u) + std::abs(v) * 0.8f;
      // Pixels outside the diamond are not written and keep whatever the new texture holds.
      if (d > 0.95f) continue;
      // One brightness for each quarter, lighter on the left and above, gives the look of four
      // facets.
      const float shade = u < 0 ? (v > 0 ? 1.0f : 0.75f) : (v > 0 ? 0.88f : 0.62f);
      // Alpha falls from 1 at d = 0.88 to 0 at d = 0.95 to smooth the edge; d = 0.915 gives one
      // half.
      tex->SetPixel(x, y, {0.35f * shade, 0.95f * shade, 0.85f * shade, d > 0.88f ? (0.95f - d) / 0.07f : 1.0f});
    }
  auto set = std::make_shared<SpriteAsset>();
  // First in the list, so the text reaches it as sprite 0.
  set->sprites.push_back({tex});
  return set;
}

// Closes and opens the wipe on a loop: open 0-3 s, closing 3-4 s, covered
// 4-4.5 s, opening 4.5-5.5 s.
class WipeLoop : public Component {
 public:
  explicit WipeLoop(std::shared_ptr<Material> m) : material_(std::move(m)) {}
  const char* TypeName() const override { return "WipeLoop"; }
  void Update() override {
    const float t = std::fmod(Time::ScaledTime(), 6.0f);
    // 1 is fully open and 0 fully covered. The ramps meet the flat parts without a jump: at t =
    // 3.25 the value is 0.75, and at t = 4 it reaches 0.
    const float r = t < 3.0f ? 1.0f : t < 4.0f ? 4.0f - t : t < 4.5f ? 0.0f : t < 5.5f ? t - 4.5f : 1.0f;
    // Smoothstep eases both ends of the ramp and leaves 0 and 1 as they are; 0.75 becomes about
    // 0.84.
    material_->SetFloat("_Radius", r * r * (3 - 2 * r));
    // The screen's diagonal in pixels, set again each frame so that a resized window is picked up.
    material_->SetFloat("_RadiusMax", std::hypot(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())));
  }

 private:
  std::shared_ptr<Material> material_;
};

GameObject* MakeText(const std::string& name, Transform* parent, const std::string& text, float size,
                     glm::vec2 anchor, glm::vec2 pos, glm::vec2 box) {
  GameObject* o = CreateUIObject(name, parent);
  auto* rt = o->GetComponent<RectTransform>();
  // Both anchors are the same point, so the box does not stretch with its parent and SetSizeDelta
  // gives its actual size.
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(box);
  auto* t = o->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(size);
  return o;
}

void BuildUi(VirtualCamera* follow, VirtualCamera* overview) {
  GameObject* hud = GameObject::Create("HUD");
  auto* canvas = hud->AddComponent<Canvas>();
  canvas->referenceResolution = {1080, 1920};
  // Weighs width and height equally when the screen's shape differs from the reference.
  canvas->matchWidthOrHeight = 0.5f;

  GameObject* panel = CreateUIObject("Panel", &hud->GetTransform());
  auto* prt = panel->GetComponent<RectTransform>();
  // Anchor and pivot are both at the top centre, so the panel hangs 40 units below the screen's
  // top edge at any height.
  prt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  prt->SetPivot({0.5f, 1.0f});
  prt->SetAnchoredPosition({0, -40});
  prt->SetSizeDelta({960, 300});
  panel->AddComponent<Image>()->SetColor({0.10f, 0.14f, 0.24f, 0.72f});
  panel->AddComponent<CanvasGroup>();

  static const auto sprites = MakeSprites();
  // The size tag is relative: the number is drawn at 52 + 16 = 68.
  GameObject* line = MakeText("GemLine", &panel->GetTransform(), "Gems <sprite=0> <size=+16>42</size> collected", 52,
                              {0.5f, 1.0f}, {0, -80}, {900, 100});
  line->GetComponent<Text>()->SetSpriteAsset(sprites);
  line->GetComponent<Text>()->SetColor({1.0f, 0.95f, 0.85f, 1});

  GameObject* button = CreateUIObject("CameraButton", &panel->GetTransform());
  auto* brt = button->GetComponent<RectTransform>();
  brt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
  brt->SetPivot({0.5f, 0.0f});
  brt->SetAnchoredPosition({0, 30});
  brt->SetSizeDelta({520, 110});
  button->AddComponent<Image>()->SetColor({0.98f, 0.55f, 0.30f, 1});
  auto* b = button->AddComponent<Button>();
  b->colors.pressedColor = {0.70f, 0.62f, 0.58f, 1};
  b->colors.fadeDuration = 0.08f;
  // The listener can outlive the cameras, so it holds Refs and does nothing once either camera is
  // gone.
  Ref<VirtualCamera> f(follow), o(overview);
  b->onClick.AddListener([f, o] {
    if (!f || !o) return;
    // The camera with the higher priority is the live one. Each click swaps the values 10 and 20,
    // so the two never tie. The overview starts at 20, so the first click goes to the follow
    // camera.
    const bool followLive = f->Priority() > o->Priority();
    f->SetPriority(followLive ? 10 : 20);
    o->SetPriority(followLive ? 20 : 10);
  });
  GameObject* label = MakeText("Label", &button->GetTransform(), "Switch camera", 48, {0.5f, 0.5f}, {0, 0}, {500, 100});
  // Keeps the label from taking the pointer in place of the button beneath it.
  label->GetComponent<Text>()->raycastTarget = false;
  label->GetComponent<Text>()->SetColor({1, 1, 1, 1});

  // The wipe: a full-screen image whose material draws the circular opening.
  GameObject* wipeRoot = GameObject::Create("Transition");
  // A high order draws the wipe over the HUD.
  wipeRoot->AddComponent<Canvas>()->SetSortingOrder(100);
  GameObject* wipe = CreateUIObject("Wipe", &wipeRoot->GetTransform());
  wipe->GetComponent<RectTransform>()->Stretch();
  auto* img = wipe->AddComponent<Image>();
  // The image covers the whole screen on top of the HUD; as a raycast target it would keep clicks
  // from the button.
  img->raycastTarget = false;
  auto wipeMat = std::make_shared<Material>("Wipe", "Wipe", glm::vec4(0.10f, 0.12f, 0.20f, 1));
  // Starts open, so the scene is not hidden before WipeLoop first runs.
  wipeMat->SetFloat("_Radius", 1.0f);
  img->SetMaterial(wipeMat);
  wipe->AddComponent<WipeLoop>(wipeMat);
}

}  // namespace

void BuildRenderSandbox(Scene&) {
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.80f, 0.86f, 0.93f, 1};
  RenderSettings::fogStartDistance = 8.0f;
  RenderSettings::fogEndDistance = 24.0f;
  RenderSettings::ambientSkyColor = {0.44f, 0.50f, 0.62f};
  RenderSettings::ambientEquatorColor = {0.36f, 0.36f, 0.40f};
  RenderSettings::ambientGroundColor = {0.22f, 0.20f, 0.22f};
  // The second and third colours repeat fogColor, so distant ground fades into the sky without a
  // visible seam. Change them together.
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.30f, 0.52f, 0.88f, 1}, {0.80f, 0.86f, 0.93f, 1},
                                                           {0.80f, 0.86f, 0.93f, 1}, 1.5f);
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 0.85f;
  light->color = {1.0f, 0.93f, 0.82f};

  GameObject* board = GameObject::Create("Board");
  BuildBoard(&board->GetTransform());

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = 50.0f;
  // Switching between the virtual cameras is blended over 1.2 seconds instead of cutting.
  cam->AddComponent<CameraBrain>()->defaultBlend = 1.2f;

  // The camera target walks up and down the board.
  GameObject* target = GameObject::Create("CameraTarget");
  target->GetTransform().SetPosition({kCell * 4, 0, kCell * 4});
  class Walker : public Component {
   public:
    const char* TypeName() const override { return "Walker"; }
    void Update() override {
      // The place is worked out from the time alone, so no error builds up. It swings between 3.5
      // and 11.5 cells, z = 2.45 to 8.05, and one trip there and back takes 2 * pi / 0.4, about
      // 15.7 seconds.
      GetTransform().SetPosition({kCell * 4, 0, kCell * (7.5f - 4.0f * std::cos(Time::ScaledTime() * 0.4f))});
    }
  };
  target->AddComponent<Walker>();

  auto* follow = GameObject::Create("CM Follow")->AddComponent<VirtualCamera>();
  follow->SetFollow(&target->GetTransform());
  follow->SetLookAt(&target->GetTransform());
  // Above and behind the target, on the side of row 0, looking up the board.
  follow->followOffset = {0, 6.5f, -5.0f};
  follow->followDamping = {0.3f, 0.3f, 0.6f};
  follow->fieldOfView = 50.0f;
  follow->SetPriority(10);
  // The overview looks along the board into the fog and the sky beyond.
  auto* overview = GameObject::Create("CM Overview")->AddComponent<VirtualCamera>();
  overview->GetTransform().SetPosition({kCell * 4, 6.5f, -5.5f});
  overview->GetTransform().LookAt({kCell * 4, 0, kCell * 9.0f});
  overview->fieldOfView = 55.0f;
  overview->SetPriority(20);

  // A gem burst every two seconds over the board.
  GameObject* burst = GameObject::Create("GemBurst");
  burst->GetTransform().SetPosition({kCell * 4, 0.6f, kCell * 3});
  auto* ps = burst->AddComponent<ParticleSystem>();
  ParticleSettings& p = ps->Settings();
  p.duration = 2.0f;
  p.looping = true;
  p.playOnAwake = true;
  // The longest life, 1.3 seconds, is shorter than the 2 second loop, so one burst has gone before
  // the next begins.
  p.lifetime = {0.8f, 1.3f};
  p.speed = {2.0f, 3.5f};
  p.size = {0.08f, 0.16f};
  p.colorA = {0.35f, 0.95f, 0.85f, 1};
  p.colorB = {1.0f, 0.95f, 0.55f, 1};
  p.coneAngle = 40.0f;
  p.gravityModifier = 0.6f;
  p.bursts.push_back({0.0f, 40, 1, 0.1f});
  p.sizeOverLife.keys = {{0.0f, 1.0f}, {1.0f, 0.2f}};
  // White keeps the particle's own colour. Alpha holds until 70 percent of its life and then fades
  // to nothing, so particles do not vanish abruptly.
  p.colorOverLife.keys = {{0.0f, glm::vec4(1)}, {0.7f, glm::vec4(1)}, {1.0f, glm::vec4(1, 1, 1, 0)}};
  burst->AddComponent<ParticleRenderer>();

  // Comes after both cameras are made, because the button's listener needs them.
  BuildUi(follow, overview);
  // Lets a press be asked for by object name, such as "CameraButton", and hands back what
  // ClickButton returns. The lambda captures nothing, so it stays valid after this function ends.
  Targets().press = [](const std::string& name) { return EventSystem::ClickButton(name); };
}

}  // namespace Ostra::App
