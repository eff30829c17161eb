/*
 * Measures how much of each open cell's top the settled game camera shows, by casting rays at the
 * meshes the built board draws. MeasureVisibility collects the world-space triangles once, lays
 * sample points on the cells, then goes through the camera styles, follow modes and player stops,
 * settling the rig and testing the points against a ShapeGrid. Each cell keeps its worst share.
 * The live scene is used throughout, so the style, the mode and the player's position are put back
 * at the end.
 */
#include "game/solver/Visibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "engine/camera/CameraBrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/blocks/Block.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "game/gems/Gem.h"
#include "game/themes/CameraController.h"
#include "game/themes/ThemeManager.h"

namespace Halvik::Ostra::Tools {

namespace {

using FollowMode = CameraController::FollowMode;

// Sample points per side of a cell's top.
constexpr int kSamplesPerSide = 4;

// One corner and the two edges leaving it, the form HitTriangle works on, so that no edge is
// subtracted again for each ray.
struct Triangle {
  glm::vec3 a, ab, ac;
};

// A mesh one cell's block draws, in world space, with its bounds.
struct Shape {
  int cell = 0;
  // Inside out at first, so that the first vertex sets both corners.
  glm::vec3 lo{1e30f}, hi{-1e30f};
  std::vector<Triangle> triangles;
};

// Gives one Shape per drawing renderer, so a block of several meshes yields several shapes with
// the same cell. The vertices are transformed here once; a block that moves later is not followed.
std::vector<Shape> BoardShapes(const LevelController& level, const SolverBoard& board) {
  std::vector<Shape> shapes;
  for (int r = 0; r < level.RowLength(); ++r)
    for (int c = 0; c < level.ColumnLength(); ++c) {
      const Blocks::Block* block = level.GetBlockAt(c, r);
      if (!block) continue;
      std::vector<Engine::MeshRenderer*> renderers, gemParts;
      block->GetGameObject()->GetComponentsInChildren(renderers);
      // A gem is taken as the player passes; the board is what stays.
      std::vector<Currency::Gem*> gems;
      block->GetGameObject()->GetComponentsInChildren(gems);
      for (const Currency::Gem* g : gems) g->GetGameObject()->GetComponentsInChildren(gemParts);
      for (const Engine::MeshRenderer* m : renderers) {
        if (!m->IsActiveAndEnabled() || !m->GetMesh() || std::count(gemParts.begin(), gemParts.end(), m)) continue;
        Shape s;
        s.cell = board.Index(c, r);
        const glm::mat4 world = m->GetTransform().LocalToWorld();
        const auto& v = m->GetMesh()->Vertices();
        const auto& idx = m->GetMesh()->Indices();
        // An incomplete triple at the end is dropped: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
          glm::vec3 p[3];
          for (int k = 0; k < 3; ++k) {
            p[k] = glm::vec3(world * glm::vec4(v[idx[i + static_cast<size_t>(k)]].position, 1.0f));
            s.lo = glm::min(s.lo, p[k]);
            s.hi = glm::max(s.hi, p[k]);
          }
          s.triangles.push_back({p[0], p[1] - p[0], p[2] - p[0]});
        }
        // A mesh without triangles would still have its bounds inside out, which the grid could
        // not turn into cells.
        if (!s.triangles.empty()) shapes.push_back(std::move(s));
      }
    }
  return shapes;
}

// Whether the segment from o along d (t from 0 to tMax) meets the box.
bool CrossesBox(const glm::vec3& o, const glm::vec3& d, float tMax, const glm::vec3& lo, const glm::vec3& hi) {
  // t0 to t1 is the stretch of the segment that lies between the planes of every axis handled so
  // far; once it is empty, the box is missed.
  float t0 = 0.0f, t1 = tMax;
  for (int a = 0; a < 3; ++a) {
    // Along an axis the ray does not move on, there is nothing to divide by: its origin is either
    // between the two planes or the box is missed.
    if (std::abs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    float n = (lo[a] - o[a]) / d[a], f = (hi[a] - o[a]) / d[a];
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  return true;
}

// Where the ray from o along d first meets the triangle, either face, in
// units of d (Moller and Trumbore); negative when it does not.
float HitTriangle(const glm::vec3& o, const glm::vec3& d, const Triangle& tri) {
  const glm::vec3 p = glm::cross(d, tri.ac);
  const float det = glm::dot(tri.ab, p);
  // Near zero when the ray runs parallel to the triangle or the triangle has no area. Only the
  // size is tested, not the sign, which is what lets both faces count.
  if (std::abs(det) < 1e-12f) return -1.0f;
  const float inv = 1.0f / det;
  const glm::vec3 s = o - tri.a;
  // u and v are the shares of ab and ac at the meeting point: inside means neither is negative and
  // their sum is at most 1.
  const float u = glm::dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return -1.0f;
  const glm::vec3 q = glm::cross(s, tri.ab);
  const float v = glm::dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return -1.0f;
  // Also negative for a triangle behind the origin, so callers accept only results above zero.
  return glm::dot(tri.ac, q) * inv;
}

// The highest point of a shape straight below (x, z), if any.
std::optional<float> TopOf(const Shape& s, float x, float z) {
  // Starting one unit above the bounds keeps even the topmost face in front of the ray. As down
  // has length 1, a hit is a height difference: with hi.y at 0.5 the ray starts at 1.5, and a hit
  // at 1 gives a top of 0.5.
  const glm::vec3 from(x, s.hi.y + 1.0f, z), down(0.0f, -1.0f, 0.0f);
  float nearest = -1.0f;
  for (const Triangle& t : s.triangles)
    if (const float at = HitTriangle(from, down, t); at > 0.0f && (nearest < 0.0f || at < nearest)) nearest = at;
  if (nearest < 0.0f) return std::nullopt;
  return from.y - nearest;
}

// The shapes by the cells of a grid over the board's plan (x, z), a block
// length square, so that a ray meets only the shapes near the part of it
// that runs below the highest one.
class ShapeGrid {
 public:
  // The first pass finds the extent and the highest point, the second files each shape's index
  // under every cell its bounds overlap. The shapes are held by reference: the vector must outlive
  // the grid and keep its order.
  explicit ShapeGrid(const std::vector<Shape>& shapes) : shapes_(shapes), stamp_(shapes.size(), 0) {
    for (const Shape& s : shapes) {
      lo_ = glm::min(lo_, glm::vec2(s.lo.x, s.lo.z));
      hi_ = glm::max(hi_, glm::vec2(s.hi.x, s.hi.z));
      top_ = std::max(top_, s.hi.y);
    }
    if (shapes.empty()) return;
    // The far edge needs a cell too: an extent of 2.5 block lengths gives Cell 2, hence 3 columns.
    columns_ = Cell(hi_.x - lo_.x) + 1;
    rows_ = Cell(hi_.y - lo_.y) + 1;
    cells_.resize(static_cast<size_t>(columns_ * rows_));
    for (size_t i = 0; i < shapes.size(); ++i)
      for (int r = Cell(shapes[i].lo.z - lo_.y); r <= Cell(shapes[i].hi.z - lo_.y); ++r)
        for (int c = Cell(shapes[i].lo.x - lo_.x); c <= Cell(shapes[i].hi.x - lo_.x); ++c)
          cells_[static_cast<size_t>(r * columns_ + c)].push_back(static_cast<int>(i));
  }

  // Whether a shape other than the one of cell `own` crosses the segment from
  // o along d before tMax.
  bool Covered(const glm::vec3& o, const glm::vec3& d, float tMax, int own) {
    if (cells_.empty()) return false;
    // Above top_ there is nothing to hit, so a descending ray is searched only from where it
    // reaches that height. With o.y 10, top_ 1 and d.y -12, from is 0.75 and only the last quarter
    // of d is left.
    const float from = o.y > top_ && d.y < 0.0f ? (top_ - o.y) / d.y : 0.0f;
    if (from >= tMax) return false;
    const glm::vec3 a = o + d * from, b = o + d * tMax;
    // Takes the whole rectangle of cells around the remaining stretch, which includes the ones the
    // ray passes over. Clamping brings an end outside the board, such as an eye beyond its edge,
    // to the border cells.
    const int c0 = Clamp(Cell(std::min(a.x, b.x) - lo_.x), columns_), c1 = Clamp(Cell(std::max(a.x, b.x) - lo_.x), columns_);
    const int r0 = Clamp(Cell(std::min(a.z, b.z) - lo_.y), rows_), r1 = Clamp(Cell(std::max(a.z, b.z) - lo_.y), rows_);
    ++pass_;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        for (int i : cells_[static_cast<size_t>(r * columns_ + c)]) {
          const Shape& s = shapes_[static_cast<size_t>(i)];
          // A shape filed under several cells is tested once per ray, as its stamp then equals the
          // current pass. Raising pass_ for a new ray saves clearing the stamps.
          if (stamp_[static_cast<size_t>(i)] == pass_ || s.cell == own) continue;
          stamp_[static_cast<size_t>(i)] = pass_;
          if (!CrossesBox(o, d, tMax, s.lo, s.hi)) continue;
          // One hit before tMax settles the answer, so the nearest is not looked for.
          for (const Triangle& t : s.triangles)
            if (const float at = HitTriangle(o, d, t); at > 0.0f && at < tMax) return true;
        }
    return false;
  }

 private:
  static int Cell(float v) { return static_cast<int>(std::floor(v / Blocks::Block::BLOCK_LENGTH)); }
  // n must be at least 1 or the range is inverted; Covered returns early on an empty grid for that
  // reason.
  static int Clamp(int v, int n) { return std::clamp(v, 0, n - 1); }

  const std::vector<Shape>& shapes_;
  glm::vec2 lo_{1e30f}, hi_{-1e30f};
  float top_ = -1e30f;
  int columns_ = 0, rows_ = 0;
  std::vector<std::vector<int>> cells_;
  std::vector<unsigned> stamp_;
  unsigned pass_ = 0;
};

// Runs the camera target and the brain until both rest.
void Settle() {
  // The target moves before the brain, which then settles the camera on where it ended up. In
  // Static mode the target is disabled, so it stays where SetCameraFollowMode parked it.
  auto* target = CameraController::Instance()->m_PlayerFollowObject.Get();
  for (int i = 0; i < 3; ++i)
    if (target && target->IsActiveAndEnabled()) target->Follow(1.0f);
  if (auto* brain = Engine::Camera::Main()->GetComponent<Engine::CameraBrain>()) {
    brain->ManualUpdate(10.0f);
    brain->ManualUpdate(10.0f);
  }
}

}  // namespace

Visibility MeasureVisibility(const SolverBoard& board, const Solution& solution) {
  LevelController* level = LevelController::Instance();
  CameraController* cameras = CameraController::Instance();
  ThemeManager* theme = ThemeManager::Instance();
  PlayerController* player = PlayerController::Instance();
  // Both checks come before the player or the cameras are touched, so a throw leaves them as they
  // were.
  if (!level || !cameras || !theme || !player || !Engine::Camera::Main())
    throw std::runtime_error("no level scene to look at");
  if (level->ColumnLength() != board.Columns() || level->RowLength() != board.Rows())
    throw std::runtime_error("the built board is not the solved one");

  const std::vector<Shape> shapes = BoardShapes(*level, board);
  ShapeGrid grid(shapes);
  Engine::Transform& figure = player->GetTransform();
  const glm::vec3 start = figure.Position();
  const float ground = start.y;
  // The cell must have a block, as the pointer is used unchecked. Cells count row by row: with 5
  // columns, cell 13 is column 3, row 2. The height is the player's, not the block's.
  auto top = [&](int cell) {
    const glm::vec3 p = level->GetBlockAt(cell % board.Columns(), cell / board.Columns())->GetTransform().Position();
    return glm::vec3(p.x, ground, p.z);
  };

  // The cells to judge, with the points on each one's top.
  Visibility out;
  std::vector<int> cells, stops;
  std::vector<std::vector<glm::vec3>> points;
  std::vector<CellSight> sight;
  for (int i = 0; i < board.Columns() * board.Rows(); ++i) {
    const SolverCell& cell = board.At(i % board.Columns(), i / board.Columns());
    if (cell.kind == CellKind::Obstacle || !level->GetBlockAt(i % board.Columns(), i / board.Columns())) continue;
    // stopAt may be shorter than the board; cells past its end are no stops.
    if (solution.stopAt.size() > static_cast<size_t>(i) && solution.stopAt[static_cast<size_t>(i)]) stops.push_back(i);
    // cells, points and sight grow together, so an index k means the same cell in all three.
    cells.push_back(i);
    // The points lie on what the cell's block draws uppermost (its tile, or
    // what stands on it), just above the surface.
    const glm::vec3 c = top(i);
    std::vector<const Shape*> own;
    for (const Shape& sh : shapes)
      if (sh.cell == i) own.push_back(&sh);
    auto& ps = points.emplace_back();
    for (int a = 0; a < kSamplesPerSide; ++a)
      for (int b = 0; b < kSamplesPerSide; ++b) {
        // Offsets are the centres of four equal strips: a = 0 gives -0.375 and a = 3 gives 0.375
        // block lengths, so no point lies on the edge shared with a neighbour.
        const float dx = ((static_cast<float>(a) + 0.5f) / kSamplesPerSide - 0.5f) * Blocks::Block::BLOCK_LENGTH;
        const float dz = ((static_cast<float>(b) + 0.5f) / kSamplesPerSide - 0.5f) * Blocks::Block::BLOCK_LENGTH;
        std::optional<float> y;
        for (const Shape* sh : own)
          if (const std::optional<float> t = TopOf(*sh, c.x + dx, c.z + dz); t && (!y || *t > *y)) y = t;
        // A spot with nothing drawn below it gives no point, and the share is taken over the
        // points found: 6 seen out of 12 is 0.5.
        if (y) ps.push_back({c.x + dx, *y + 0.005f, c.z + dz});
      }
    // Without this point the share below would divide by zero.
    if (ps.empty()) ps.push_back(c);  // nothing drawn: the height the player stands at
    // Placements can only lower the 1; a cell shown whole from all of them keeps it, with an empty
    // where.
    sight.push_back({i % board.Columns(), i / board.Columns(), 1.0f, ""});
  }
  if (stops.empty()) stops.push_back(-1);  // the player where the level put it

  const CameraStyle oldStyle = theme->CurrentCameraStyle();
  const FollowMode oldMode = cameras->CurrentFollowMode();
  std::set<std::tuple<long, long, long, long, long, long>> placed;
  for (CameraStyle style : {CameraStyle::FrontView, CameraStyle::TiltedView, CameraStyle::TiltedZoomedView})
    for (FollowMode mode : {FollowMode::Follow, FollowMode::LightFollow, FollowMode::LightFollow2, FollowMode::Static}) {
      theme->ChangeCameraStyle(style);
      cameras->SetCameraFollowMode(mode);
      for (int stop : stops) {
        figure.SetPosition(stop < 0 ? start : top(stop));
        Settle();
        const Engine::Camera* cam = Engine::Camera::Main();
        const glm::vec3 eye = cam->GetTransform().Position(), ahead = cam->GetTransform().Forward();
        // Rounds to thousandths, so 1.2341 and 1.2344 both become 1234. Combinations that bring
        // the camera to the same place and direction are judged once, under the first one's name.
        auto key = [](float v) { return std::lround(v * 1000.0f); };
        if (!placed.emplace(key(eye.x), key(eye.y), key(eye.z), key(ahead.x), key(ahead.y), key(ahead.z)).second) continue;
        const glm::mat4 viewProjection = cam->ViewProjection();
        // What the screens in play leave free: the live camera's frame (the
        // whole view without one), a hair wider for rounding.
        const Engine::VirtualCamera* live = cameras->CurrentlyActiveCamera();
        // x and y are the low edges, z and w the high ones, in viewport fractions.
        const glm::vec4 frame = (live ? live->frameRect : glm::vec4(0, 0, 1, 1)) + glm::vec4(-0.005f, -0.005f, 0.005f, 0.005f);
        // Names the stop counting from 1, while CellSight counts from 0: with 5 columns, stop 13
        // reads 4,3.
        char where[96];
        if (stop < 0) std::snprintf(where, sizeof where, "%s, %s", EnumName(style), EnumName(mode));
        else
          std::snprintf(where, sizeof where, "%s, %s, player at %d,%d", EnumName(style), EnumName(mode),
                        stop % board.Columns() + 1, stop / board.Columns() + 1);
        for (size_t k = 0; k < cells.size(); ++k) {
          int seen = 0;
          for (const glm::vec3& p : points[k]) {
            const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
            // Must come before the divide by w: a point behind the eye has a negative w and would
            // be mirrored into the view.
            if (clip.w <= cam->nearClipPlane) continue;
            const glm::vec2 at = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f;  // viewport fractions
            if (at.x < frame.x || at.y < frame.y || at.x > frame.z || at.y > frame.w) continue;
            const glm::vec3 d = p - eye;
            // t = 1 is the point itself. The ray ends 0.005 units short of it, so that a surface
            // touching the point does not hide it: at distance 10, tMax is 0.9995.
            const float tMax = 1.0f - 0.005f / glm::length(d);
            seen += !grid.Covered(eye, d, tMax, cells[k]);
          }
          const float share = static_cast<float>(seen) / static_cast<float>(points[k].size());
          // Strictly less, so among equally bad placements the first is named.
          if (share < sight[k].seen) sight[k].seen = share, sight[k].where = where;
        }
        ++out.placements;
      }
    }
  // The setter also writes the old mode back to the preferences, which the loop has overwritten.
  // Settle comes last, to bring the camera back to the restored player.
  theme->ChangeCameraStyle(oldStyle);
  cameras->SetCameraFollowMode(oldMode);
  figure.SetPosition(start);
  Settle();

  out.cells = static_cast<int>(cells.size());
  out.sights = sight;
  for (size_t k = 0; k < cells.size(); ++k) {
    const bool isEnd = board.At(sight[k].column, sight[k].row).kind == CellKind::End;
    if (isEnd) out.end = sight[k];
    // With half its top seen, an end cell is listed as hidden (0.5 is below 0.6), another cell is
    // not.
    if (sight[k].seen < (isEnd ? kEndSeenShare : kCellSeenShare)) out.hidden.push_back(sight[k]);
  }
  return out;
}

}  // namespace Halvik::Ostra::Tools
