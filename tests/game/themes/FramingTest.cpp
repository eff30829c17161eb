// What the real camera of the real level scene shows: every playable cell of
// every shipped level, in every camera style and follow mode, wherever the
// player stands, clear of the level screens' top row; and, once a level is
// won, the player itself, clear of the winning screen. Points are projected
// through the main camera after the camera brain has settled.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <typeinfo>

#include "engine/camera/Camera.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/UI.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/HammerBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/blocks/PathBlock.h"
#include "game/blocks/SawBlade.h"
#include "game/characters/SkinnedMeshRig.h"
#include "game/themes/CameraController.h"
#include "game/themes/ThemeManager.h"
#include "tests/support/LevelSceneFixture.h"

namespace {

using namespace Engine;
using Halvik::Ostra::CameraController;
using Halvik::Ostra::CameraStyle;
using Halvik::Ostra::Direction;
using Halvik::Ostra::LevelState;
using Halvik::Ostra::PlayerController;
using Halvik::Ostra::ThemeManager;
using FollowMode = CameraController::FollowMode;

struct Shape {
  int width, height;
};
// A 16:9 phone, a tall phone with a notch, a 3:4 tablet.
constexpr Shape kShapes[] = {{1080, 1920}, {1080, 2400}, {1536, 2048}};

class FramingTest : public TestSupport::LevelSceneTest {
 protected:
  void StartLevel(const std::string& path) {
    Ostra::App::Options o;
    o.level = path;
    std::string error;
    ASSERT_TRUE(Ostra::App::RegisterGameScenes(o, error)) << error;
    SceneManager::LoadScene(0);
    SceneManager::ActivatePending();
    Frames(2);
  }
  static std::vector<std::string> ShippedLevels() {
    const std::string dir = std::string(OSTRA_SOURCE_DIR) + "/assets/levels/";
    std::ifstream in(dir + "pack.json");
    std::vector<std::string> out;
    const nlohmann::json pack = nlohmann::json::parse(in);
    for (const auto& name : pack.at("levels")) out.push_back(dir + name.get<std::string>());
    return out;
  }
  static Rect ScreenRectOf(const char* name) {
    GameObject* o = SceneManager::Find(name);
    return o ? o->GetComponent<RectTransform>()->ScreenRect() : Rect{};
  }
  // The corners of every mesh the player draws, in world space.
  struct PlayerMeshes {
    std::vector<std::pair<const MeshRenderer*, glm::vec3[2]>> boxes;
    PlayerMeshes() {
      std::vector<MeshRenderer*> meshes;
      PlayerController::Instance()->GetGameObject()->GetComponentsInChildren(meshes);
      for (const MeshRenderer* m : meshes)
        if (m->IsActiveAndEnabled() && m->GetMesh()) {
          auto& b = boxes.emplace_back();
          b.first = m;
          b.second[0] = m->GetMesh()->BoundsMin();
          b.second[1] = m->GetMesh()->BoundsMax();
        }
    }
    std::vector<glm::vec3> Corners() const {
      std::vector<glm::vec3> out;
      for (const auto& [m, box] : boxes)
        for (int i = 0; i < 8; ++i)
          out.push_back(m->GetTransform().TransformPoint(
              {box[i & 1].x, box[(i >> 1) & 1].y, box[(i >> 2) & 1].z}));
      return out;
    }
  };
  static bool Playable(const Halvik::Ostra::Blocks::Block* b) {
    return b && typeid(*b) != typeid(Halvik::Ostra::Blocks::ObstacleBlock);
  }
  // Where the player is put: its spawn and a playable cell at each of the board's four extremes.
  static std::vector<glm::vec3> Stands() {
    auto* level = Level();
    const glm::vec3 spawn = PlayerController::Instance()->GetTransform().Position();
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int c = 0; c < level->ColumnLength(); ++c)
      for (int r = 0; r < level->RowLength(); ++r)
        if (const auto* b = level->GetBlockAt(c, r); Playable(b)) {
          lo = glm::min(lo, b->GetTransform().Position());
          hi = glm::max(hi, b->GetTransform().Position());
        }
    std::vector<glm::vec3> stands{spawn};
    for (int side = 0; side < 4; ++side)
      for (int c = 0; c < level->ColumnLength(); ++c)
        for (int r = 0; r < level->RowLength(); ++r) {
          const auto* b = level->GetBlockAt(c, r);
          if (!Playable(b)) continue;
          const glm::vec3 p = b->GetTransform().Position();
          const float extreme[] = {lo.x, hi.x, lo.z, hi.z};
          if ((side < 2 ? p.x : p.z) == extreme[side] && stands.size() == static_cast<size_t>(side + 1))
            stands.push_back({p.x, spawn.y, p.z});
        }
    return stands;
  }
  // Every camera style and follow mode, with the player put at each of its
  // stands and the cameras settled there: calls see(style, mode, stand).
  template <class See>
  static void ForEachView(See see) {
    const std::vector<glm::vec3> stands = Stands();
    auto* player = PlayerController::Instance();
    for (CameraStyle style : {CameraStyle::FrontView, CameraStyle::TiltedView, CameraStyle::TiltedZoomedView})
      for (FollowMode mode : {FollowMode::Follow, FollowMode::LightFollow, FollowMode::LightFollow2, FollowMode::Static}) {
        ThemeManager::Instance()->ChangeCameraStyle(style);
        CameraController::Instance()->SetCameraFollowMode(mode);
        for (const glm::vec3& at : stands) {
          player->GetTransform().SetPosition(at);
          Settle();
          see(style, mode, at);
        }
      }
  }
  // Runs the camera target and the brain until both rest.
  static void Settle() {
    auto* target = CameraController::Instance()->m_PlayerFollowObject.Get();
    for (int i = 0; i < 3; ++i)
      if (target->IsActiveAndEnabled()) target->Follow(1.0f);
    auto* brain = Camera::Main()->GetComponent<CameraBrain>();
    brain->ManualUpdate(10.0f);
    brain->ManualUpdate(10.0f);
  }
  // The first point outside `area` (pixels), as text; empty when all are inside.
  static std::string Outside(const std::vector<glm::vec3>& points, const Rect& area) {
    const Camera* cam = Camera::Main();
    // WorldToScreenPoint's own sums, with the camera's matrices made once for all points.
    const glm::mat4 view = cam->ViewMatrix(), projection = cam->ProjectionMatrix();
    const glm::vec2 size(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    for (const glm::vec3& p : points) {
      const glm::vec4 v = view * glm::vec4(p, 1.0f);
      const glm::vec4 clip = projection * v;
      const glm::vec3 s(glm::vec2(clip) / clip.w * 0.5f * size + 0.5f * size, v.z);
      if (s.z <= cam->nearClipPlane || !area.Contains({s.x, s.y})) {
        char text[160];
        std::snprintf(text, sizeof text, "world (%.2f %.2f %.2f) at pixel (%.0f %.0f) depth %.2f", p.x, p.y, p.z, s.x,
                      s.y, s.z);
        return text;
      }
    }
    return {};
  }
};

TEST_F(FramingTest, EveryCameraStyleShowsEveryPlayableCellAndThePlayerOfEveryShippedLevel) {
  const auto levels = ShippedLevels();
  ASSERT_GE(levels.size(), 40u);
  int failures = 0;
  for (const Shape shape : kShapes) {
    Rect next, box;
    for (const std::string& path : levels) {
      Fresh();
      Screen::Set(shape.width, shape.height, 420.0f);
      StartLevel(path);
      const std::string where = path.substr(path.rfind('/') + 1) + " on " + std::to_string(shape.width) + "x" +
                                std::to_string(shape.height);
      auto* level = Level();
      auto* cameras = CameraController::Instance();
      auto* player = PlayerController::Instance();
      ASSERT_TRUE(level && cameras && player) << where;

      // The top row of the screens in play (restart button, caption) covers what lies under it.
      float hudBottom = static_cast<float>(shape.height);
      for (const char* hud : {"CaptionPlate", "RestartButton"}) hudBottom = std::min(hudBottom, ScreenRectOf(hud).y);
      ASSERT_GT(hudBottom, 0.75f * static_cast<float>(shape.height)) << where;
      const Rect play{0, 0, static_cast<float>(shape.width), hudBottom};

      // The floor of every cell that is not a plain wall, at the height the player stands.
      const float ground = player->GetTransform().Position().y;
      std::vector<glm::vec3> cells;
      for (int c = 0; c < level->ColumnLength(); ++c)
        for (int r = 0; r < level->RowLength(); ++r)
          if (const auto* b = level->GetBlockAt(c, r); Playable(b)) {
            const glm::vec3 p = b->GetTransform().Position();
            for (float dx : {-0.35f, 0.35f})
              for (float dz : {-0.35f, 0.35f}) cells.push_back({p.x + dx, ground, p.z + dz});
          }
      const PlayerMeshes figure;
      ASSERT_FALSE(figure.boxes.empty()) << where;
      ForEachView([&](CameraStyle style, FollowMode mode, const glm::vec3& at) {
        std::string out = Outside(cells, play);
        if (out.empty()) out = Outside(figure.Corners(), play);
        if (!out.empty() && ++failures <= 8)
          ADD_FAILURE() << where << ", " << Halvik::Ostra::EnumName(style) << ", " << EnumName(mode) << ", player at ("
                        << at.x << " " << at.z << "): " << out;
      });

      // Won on its end block: the victory camera shows the dancing player below the next button.
      auto* end = level->m_LevelBuilder->EndBlock();
      ASSERT_NE(end, nullptr) << where;
      const glm::vec3 e = end->GetTransform().Position();
      player->GetTransform().SetPosition({e.x, ground, e.z});
      end->PlayerReached(Direction::Up);
      ASSERT_EQ(level->CurrentState(), LevelState::Completed) << where;
      if (&path == &levels.front()) {
        // The winning screen's layout once it has popped (the same for every level of a shape).
        ASSERT_TRUE(FramesUntil([] { auto* b = Find<Button>("NextButton"); return b && b->Interactable(); }, 300)) << where;
        next = ScreenRectOf("NextButton");
        box = ScreenRectOf("GemContainer");
        ASSERT_GT(box.y, next.y + next.height) << "the box sits above the button";
      }
      Settle();
      const Rect below{0, 0, static_cast<float>(shape.width), next.y};
      if (const std::string out = Outside(figure.Corners(), below); !out.empty() && ++failures <= 8)
        ADD_FAILURE() << where << ", victory: " << out << " (next button from " << next.y << ", box from " << box.y
                      << ")";
    }
  }
  EXPECT_EQ(failures, 0);
}

// Nothing on the board stands in the way of the middle of a floor cell: for
// every shipped level, camera style, follow mode and place of the player, the
// line from the camera to the middle of each floor tile of the board misses
// every mesh of every other cell (walls, doors, hammer mounts, spikes,
// tracks). The figures on the board (the player, the enemies), the travelling
// blades and the swinging hammers are left out: they move. Meshes are taken as
// their bounding boxes, which is strict for the round ones.
TEST_F(FramingTest, NoStandingPartOfTheBoardHidesTheMiddleOfAFloorCell) {
  struct Box {
    glm::mat4 toLocal;
    glm::vec3 lo, hi;
    const GameObject* block;
    const char* name;
  };
  // Where the segment from `from` to `to` enters the box, as a fraction of it (or > 1 for a miss).
  auto enters = [](const Box& b, glm::vec3 from, glm::vec3 to) {
    const glm::vec3 o = glm::vec3(b.toLocal * glm::vec4(from, 1.0f)), d = glm::vec3(b.toLocal * glm::vec4(to, 1.0f)) - o;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(d[i]) < 1e-9f) {
        if (o[i] < b.lo[i] || o[i] > b.hi[i]) return 2.0f;
        continue;
      }
      float a = (b.lo[i] - o[i]) / d[i], c = (b.hi[i] - o[i]) / d[i];
      if (a > c) std::swap(a, c);
      t0 = std::max(t0, a);
      t1 = std::min(t1, c);
      if (t0 > t1) return 2.0f;
    }
    return t0;
  };
  const auto levels = ShippedLevels();
  int failures = 0;
  for (const std::string& path : levels) {
    Fresh();
    Screen::Set(1080, 1920, 420.0f);
    StartLevel(path);
    const std::string where = path.substr(path.rfind('/') + 1);
    auto* level = Level();
    auto* cameras = CameraController::Instance();
    auto* player = PlayerController::Instance();
    ASSERT_TRUE(level && cameras && player) << where;
    std::vector<Box> boxes;
    std::vector<std::pair<glm::vec3, const GameObject*>> cells;
    for (int c = 0; c < level->ColumnLength(); ++c)
      for (int r = 0; r < level->RowLength(); ++r) {
        const auto* b = level->GetBlockAt(c, r);
        if (!b) continue;
        // A cell the player stops on or slides over: a hair above the middle of its floor tile.
        if (const auto* path = dynamic_cast<const Halvik::Ostra::Blocks::PathBlock*>(b); path && path->m_PathBlockMeshRenderer) {
          const MeshRenderer* tile = path->m_PathBlockMeshRenderer.Get();
          cells.push_back({tile->GetTransform().TransformPoint({0, tile->GetMesh()->BoundsMax().y, 0}) + glm::vec3(0, 0.01f, 0),
                           b->GetGameObject()});
        }
        const auto* hammer = dynamic_cast<const Halvik::Ostra::Blocks::HammerBlock*>(b);
        const Transform* swinging = hammer && hammer->m_Hammer ? &hammer->m_Hammer.Get()->GetTransform() : nullptr;
        auto swings = [swinging](const Transform* t) {
          for (; t; t = t->Parent())
            if (t == swinging) return true;
          return false;
        };
        std::vector<MeshRenderer*> meshes;
        b->GetGameObject()->GetComponentsInChildren(meshes);
        for (const MeshRenderer* m : meshes) {
          if (!m->IsActiveAndEnabled() || !m->GetMesh() || m->GetGameObject()->GetComponentInParent<Halvik::Ostra::Utilities::SawBlade>() ||
              m->GetGameObject()->GetComponentInParent<Halvik::Ostra::SkinnedMeshRig>() || swings(&m->GetTransform()))
            continue;
          boxes.push_back({m->GetTransform().WorldToLocal(), m->GetMesh()->BoundsMin(), m->GetMesh()->BoundsMax(), b->GetGameObject(),
                           m->GetGameObject()->Name().c_str()});
        }
      }
    ASSERT_FALSE(cells.empty()) << where;
    ForEachView([&](CameraStyle style, FollowMode mode, const glm::vec3& at) {
      const glm::vec3 eye = Camera::Main()->GetTransform().Position();
      for (const auto& [cell, own] : cells)
        for (const Box& box : boxes)
          if (box.block != own && enters(box, eye, cell) < 1.0f && ++failures <= 8)
            ADD_FAILURE() << where << ", " << Halvik::Ostra::EnumName(style) << ", " << EnumName(mode) << ", player at ("
                          << at.x << " " << at.z << "): the cell at (" << cell.x << " " << cell.z << ") is hidden by "
                          << box.name << " of the cell at (" << box.block->GetTransform().Position().x << " "
                          << box.block->GetTransform().Position().z << ")";
    });
  }
  EXPECT_EQ(failures, 0);
}

// A board much wider or longer than any shipped one is framed from further
// away than the rig's offset; the fog moves back with the camera, so every
// playable cell stays clearly visible instead of fading into the fog colour.
TEST_F(FramingTest, ABoardFramedFromFurtherAwayIsNotLostInTheFog) {
  const std::string wall25 = "#  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #  #";
  std::string row = "#  S";
  for (int i = 0; i < 21; ++i) row += "  o";
  row += "  E  #";
  std::string tall = R"({"format":1,"rows":["#  #  #","#  E  #")";
  for (int i = 0; i < 21; ++i) tall += R"(,"#  o  #")";
  tall += R"(,"#  S  #","#  #  #"]})";
  const std::pair<const char*, std::string> boards[] = {
      {"25 columns", R"({"format":1,"rows":[")" + wall25 + R"(",")" + row + R"(",")" + wall25 + R"("]})"},
      {"25 rows", tall},
  };
  for (const auto& [name, text] : boards) {
    Fresh();
    Screen::Set(1080, 1920, 420.0f);
    std::ofstream(dir_ / "board.json") << text;
    StartLevel((dir_ / "board.json").string());
    auto* level = Level();
    ASSERT_TRUE(level && CameraController::Instance()) << name;
    for (CameraStyle style : {CameraStyle::FrontView, CameraStyle::TiltedView, CameraStyle::TiltedZoomedView}) {
      ThemeManager::Instance()->ChangeCameraStyle(style);
      Settle();
      Frames(1);
      const glm::vec3 eye = Camera::Main()->GetTransform().Position();
      // Half way into the fog at most, as the far cells of the shipped levels are.
      const float limit = 0.5f * (RenderSettings::fogStartDistance + RenderSettings::fogEndDistance);
      float farthest = 0.0f;
      for (int c = 0; c < level->ColumnLength(); ++c)
        for (int r = 0; r < level->RowLength(); ++r)
          if (const auto* b = level->GetBlockAt(c, r); b && typeid(*b) != typeid(Halvik::Ostra::Blocks::ObstacleBlock))
            farthest = std::max(farthest, glm::length(b->GetTransform().Position() - eye));
      EXPECT_LT(farthest, limit) << name << ", " << Halvik::Ostra::EnumName(style) << ": fog from "
                                 << RenderSettings::fogStartDistance << " to " << RenderSettings::fogEndDistance;
    }
  }
}

}  // namespace
