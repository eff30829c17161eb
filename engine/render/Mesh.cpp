/*
 * Builds and edits indexed triangle meshes, by hand or as ready-made shapes. The round shapes, the
 * plane and the quad sample a surface function in AddGrid, and AddOriented picks each triangle's
 * winding from the normal it should have. Edits to vertices and indices raise version_, which
 * UpdateBounds compares with its own to see whether the cached box is stale. Sub-meshes are ranges
 * of the one index list, so whatever changes that list has to keep them in step. The destructor
 * queues the GPU names with GpuResources and does not delete them itself.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "engine/core/Assert.h"
#include "engine/render/GpuResources.h"

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Left unnormalised on purpose of its users: the length is twice the triangle's area, which serves
// as a weight in RecalculateNormals and as a sliver test in AddOriented.
glm::vec3 FaceCross(const std::vector<Vertex>& v, uint32_t a, uint32_t b, uint32_t c) {
  return glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
}

// Adds a triangle wound so that its normal agrees with `outward`; drops
// slivers (the pole caps of a grid).
void AddOriented(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
  const glm::vec3 n = FaceCross(m.Vertices(), a, b, c);
  // Compares the squared length, so a cross product shorter than 1e-7 counts as a sliver.
  if (glm::dot(n, n) < 1e-14f) return;
  if (glm::dot(n, outward) >= 0.0f)
    m.AddTriangle(a, b, c);
  else
    m.AddTriangle(a, c, b);
}

// A (cols+1) x (rows+1) grid of vertices from a parametric surface; point and
// normal take u, v in [0, 1].
using Surface = std::function<void(float u, float v, glm::vec3& p, glm::vec3& n)>;

// Appends to what the mesh already holds; cols and rows must be at least 1, as both are divisors.
// The last column of a closed surface repeats the first one's positions so that u can reach 1 at
// the seam. Four columns and one row give 10 vertices and up to 8 triangles.
void AddGrid(Mesh& m, int cols, int rows, const Surface& s) {
  const uint32_t base = static_cast<uint32_t>(m.Vertices().size());
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      Vertex v;
      v.uv = {static_cast<float>(i) / static_cast<float>(cols), static_cast<float>(j) / static_cast<float>(rows)};
      s(v.uv.x, v.uv.y, v.position, v.normal);
      m.AddVertex(v);
    }
  // Vertices lie row by row: with 4 columns, (1, 1) is base + 6.
  auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * (cols + 1) + i); };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      const auto& vs = m.Vertices();
      // Only the direction of this sum matters for the winding, so it is not normalised. Adding
      // triangles does not touch the vertex vector, so vs stays valid.
      const glm::vec3 out = vs[a].normal + vs[b].normal + vs[c].normal + vs[d].normal;
      AddOriented(m, a, b, c, out);
      AddOriented(m, a, c, d, out);
    }
}

// A flat disc of `segments` at height y facing `up` (+1) or down (-1).
void AddDisc(Mesh& m, float y, float radius, int segments, float up) {
  // The rim has segments + 1 vertices, the last repeating the first, so the triangle loop needs no
  // wrap-around. With 8 segments the final triangle uses the centre, c + 8 and c + 9.
  Vertex centre;
  centre.position = {0, y, 0};
  centre.normal = {0, up, 0};
  centre.uv = {0.5f, 0.5f};
  const uint32_t c = m.AddVertex(centre);
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    Vertex v;
    v.position = {std::cos(a) * radius, y, std::sin(a) * radius};
    v.normal = centre.normal;
    v.uv = {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
    m.AddVertex(v);
  }
  for (int i = 0; i < segments; ++i)
    AddOriented(m, c, c + 1 + static_cast<uint32_t>(i), c + 2 + static_cast<uint32_t>(i), centre.normal);
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, bool smooth) {
  if (!smooth) m->MakeFlat();
  m->MarkChanged();
  return m;
}

}  // namespace

Mesh::~Mesh() { GpuResources::ReleaseMesh(gpu_); }

// Clearing keeps the vectors' capacity, so refilling a mesh of similar size need not allocate.
void Mesh::Clear() {
  vertices_.clear();
  indices_.clear();
  subMeshes_.clear();
  ++version_;
}

void Mesh::Reserve(size_t vertices, size_t indices) {
  vertices_.reserve(vertices);
  indices_.reserve(indices);
}

uint32_t Mesh::AddVertex(const Vertex& v) {
  vertices_.push_back(v);
  ++version_;
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
  // New triangles extend the sub-mesh begun last. Before the first BeginSubMesh there are no
  // ranges to maintain.
  if (!subMeshes_.empty()) subMeshes_.back().indexCount += 3;
  ++version_;
}

// The corners must run around the quad's edge; both triangles share the diagonal a-c and keep the
// given winding.
void Mesh::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

// The indices stay, so they must still fit the new vertices.
void Mesh::SetVertices(std::vector<Vertex> v) {
  vertices_ = std::move(v);
  ++version_;
}

void Mesh::SetIndices(std::vector<uint32_t> i) {
  indices_ = std::move(i);
  // The old ranges described the replaced index list.
  subMeshes_.clear();
  ++version_;
}

void Mesh::BeginSubMesh() {
  // Triangles added before the first call get a range of their own. With 6 indices present the
  // list becomes {0, 6} and {6, 0}, and the second grows as triangles follow.
  if (subMeshes_.empty() && !indices_.empty())
    subMeshes_.push_back({0, static_cast<uint32_t>(indices_.size())});
  subMeshes_.push_back({static_cast<uint32_t>(indices_.size()), 0});
}

// Gives each triangle three vertices of its own, so that its corners can share one face normal.
// The number and order of indices stay the same, which keeps sub-mesh ranges valid, while vertices
// grow: a cube goes from 24 to 36. The index count must be a multiple of three, or the leftover
// indices would have no vertex.
void Mesh::MakeFlat() {
  std::vector<Vertex> flat;
  flat.reserve(indices_.size());
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    Vertex a = vertices_[indices_[t]], b = vertices_[indices_[t + 1]], c = vertices_[indices_[t + 2]];
    glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    const float len = glm::length(n);
    // A triangle without area has no direction, so its normal points up instead of dividing by
    // zero.
    n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    a.normal = b.normal = c.normal = n;
    flat.push_back(a);
    flat.push_back(b);
    flat.push_back(c);
  }
  vertices_ = std::move(flat);
  for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<uint32_t>(i);
  ++version_;
}

void Mesh::RecalculateNormals() {
  // Weld by position so seams (duplicated uv vertices) still shade smoothly.
  std::vector<glm::vec3> acc(vertices_.size(), glm::vec3(0.0f));
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    const glm::vec3 n = FaceCross(vertices_, indices_[t], indices_[t + 1], indices_[t + 2]);
    // Summing unnormalised normals lets larger triangles weigh more.
    for (int k = 0; k < 3; ++k) acc[indices_[t + static_cast<size_t>(k)]] += n;
  }
  // Group vertices by position (sorted on a fine grid) and share the sums.
  std::vector<uint32_t> order(vertices_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Rounds to steps of 0.0001: x = 0.50001 and 0.50003 both give 5000 and weld. Close points on
  // either side of a rounding edge stay apart, as 0.00004 gives 0 and 0.00006 gives 1. Coordinates
  // must stay within about 214,000 units for the result to fit an int.
  auto key = [this](uint32_t i) { return glm::ivec3(glm::round(vertices_[i].position * 1e4f)); };
  auto less = [&](uint32_t a, uint32_t b) {
    const glm::ivec3 ka = key(a), kb = key(b);
    return std::tie(ka.x, ka.y, ka.z) < std::tie(kb.x, kb.y, kb.z);
  };
  std::sort(order.begin(), order.end(), less);
  std::vector<glm::vec3> welded(acc.size());
  // Sorting put equal keys next to each other, so each pass takes one run from g to e, sums it and
  // gives the sum to its members.
  for (size_t g = 0; g < order.size();) {
    size_t e = g;
    glm::vec3 sum(0.0f);
    while (e < order.size() && key(order[e]) == key(order[g])) sum += acc[order[e++]];
    for (size_t k = g; k < e; ++k) welded[order[k]] = sum;
    g = e;
  }
  for (size_t i = 0; i < vertices_.size(); ++i) {
    const float len = glm::length(welded[i]);
    // Vertices used by no triangle, or whose face normals cancel out, point up.
    vertices_[i].normal = len > 0.0f ? welded[i] / len : glm::vec3(0, 1, 0);
  }
  ++version_;
}

void Mesh::SetColor(const glm::vec4& c) {
  for (auto& v : vertices_) v.color = c;
  ++version_;
}

void Mesh::Transform(const glm::mat4& m) {
  // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns (1,
  // 1, 0) into (0.5, 1, 0) before normalising. The matrix must be invertible, so a scale of zero
  // on an axis is not allowed.
  const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
  for (auto& v : vertices_) {
    v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
    v.normal = glm::normalize(n * v.normal);
  }
  // A mirroring matrix, such as a scale of -1 on x, turns the triangles inside out; swapping two
  // corners restores the facing.
  if (glm::determinant(glm::mat3(m)) < 0.0f)
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) std::swap(indices_[t + 1], indices_[t + 2]);
  ++version_;
}

void Mesh::UpdateBounds() const {
  if (boundsVersion_ == version_) return;
  // An empty mesh gets a zero box at the origin.
  glm::vec3 lo(0.0f), hi(0.0f);
  for (size_t i = 0; i < vertices_.size(); ++i) {
    // Starts from the first vertex, so the origin is not pulled into the box of a mesh that lies
    // elsewhere.
    lo = i ? glm::min(lo, vertices_[i].position) : vertices_[i].position;
    hi = i ? glm::max(hi, vertices_[i].position) : vertices_[i].position;
  }
  boundsMin_ = lo;
  boundsMax_ = hi;
  boundsVersion_ = version_;
}

glm::vec3 Mesh::BoundsMin() const {
  UpdateBounds();
  return boundsMin_;
}

glm::vec3 Mesh::BoundsMax() const {
  UpdateBounds();
  return boundsMax_;
}

// ---- Shapes -----------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::Cube(bool smooth) {
  auto m = std::make_shared<Mesh>();
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Picks an axis perpendicular to the face normal. For n = (1, 0, 0), u is the y axis and v
    // comes out as the z axis, so corner (-1, -1) lands at (0.5, -0.5, -0.5).
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const uint32_t base = static_cast<uint32_t>(m->vertices_.size());
    const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& st : s) {
      Vertex vx;
      vx.position = 0.5f * (n + st[0] * u + st[1] * v);
      vx.normal = n;
      vx.uv = {0.5f + 0.5f * st[0], 0.5f + 0.5f * st[1]};
      m->AddVertex(vx);
    }
    AddOriented(*m, base, base + 1, base + 2, n);
    AddOriented(*m, base, base + 2, base + 3, n);
  }
  // The faces own their four corners and have flat normals already, so the cube skips Finish;
  // smoothing blends the three faces that meet at a corner.
  if (smooth) m->RecalculateNormals();
  return m;
}

// One unit high, radius 0.5, centred on the origin. Side and caps have separate vertices, so the
// smooth version keeps a sharp rim.
std::shared_ptr<Mesh> Mesh::Cylinder(int segments, bool smooth) {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, segments, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    const float a = 2.0f * kPi * u;
    n = {std::cos(a), 0, std::sin(a)};
    p = {0.5f * n.x, v - 0.5f, 0.5f * n.z};
  });
  AddDisc(*m, 0.5f, 0.5f, segments, 1.0f);
  AddDisc(*m, -0.5f, 0.5f, segments, -1.0f);
  return Finish(m, smooth);
}

std::shared_ptr<Mesh> Mesh::Cone(int segments, bool smooth) {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, segments, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    const float a = 2.0f * kPi * u;
    const float r = 0.5f * (1.0f - v);
    // The side falls 1 unit while it widens by 0.5, so a normal of 1 outward and 0.5 up is
    // perpendicular to it.
    n = glm::normalize(glm::vec3(std::cos(a), 0.5f, std::sin(a)));
    // Keep the apex ring a hair apart so each side triangle has an orientation.
    p = {std::cos(a) * std::max(r, 1e-4f), v - 0.5f, std::sin(a) * std::max(r, 1e-4f)};
  });
  AddDisc(*m, -0.5f, 0.5f, segments, -1.0f);
  return Finish(m, smooth);
}

std::shared_ptr<Mesh> Mesh::Sphere(int segments, int rings, bool smooth) {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, segments, rings, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    // Latitude runs from -90 degrees at v = 0 to +90 at v = 1. The end rows shrink to the poles,
    // where AddOriented drops one triangle of each cell.
    const float a = 2.0f * kPi * u, lat = kPi * (v - 0.5f);
    n = {std::cos(lat) * std::cos(a), std::sin(lat), std::cos(lat) * std::sin(a)};
    p = 0.5f * n;
  });
  return Finish(m, smooth);
}

std::shared_ptr<Mesh> Mesh::Capsule(int segments, int rings, bool smooth) {
  auto m = std::make_shared<Mesh>();
  // Rows 0..rings: bottom cap, rows rings+1..2*rings+1: top cap; the step
  // between them is the straight side.
  const int rows = 2 * rings + 1;
  AddGrid(*m, segments, rows, [rings, rows](float u, float v, glm::vec3& p, glm::vec3& n) {
    // Recovers the row number from v; rounding guards against a product that falls just short of a
    // whole number.
    const int row = static_cast<int>(std::lround(v * static_cast<float>(rows)));
    const bool top = row > rings;
    const float t = static_cast<float>(top ? row - 1 : row) / static_cast<float>(2 * rings);
    const float a = 2.0f * kPi * u, lat = kPi * (t - 0.5f);
    n = {std::cos(lat) * std::cos(a), std::sin(lat), std::cos(lat) * std::sin(a)};
    p = 0.5f * n + glm::vec3(0, top ? 0.5f : -0.5f, 0);
  });
  return Finish(m, smooth);
}

// Spans 10 x 10 units at y = 0, facing up. Ten subdivisions make cells of 1 unit, with 121
// vertices and 200 triangles.
std::shared_ptr<Mesh> Mesh::Plane(int subdivisions) {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, subdivisions, subdivisions, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    p = {10.0f * (u - 0.5f), 0.0f, 10.0f * (v - 0.5f)};
    n = {0, 1, 0};
  });
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Quad() {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, 1, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    p = {u - 0.5f, v - 0.5f, 0.0f};
    // Faces -z, towards a camera that looks along +z.
    n = {0, 0, -1};
  });
  return m;
}

// radius reaches from the centre to the middle of the tube: 1 and 0.25 give an outer radius of
// 1.25 and a hole of 0.75.
std::shared_ptr<Mesh> Mesh::Torus(float radius, float tube, int segments, int sides, bool smooth) {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, segments, sides, [radius, tube](float u, float v, glm::vec3& p, glm::vec3& n) {
    const float a = 2.0f * kPi * u, b = 2.0f * kPi * v;
    const glm::vec3 ring(std::cos(a), 0, std::sin(a));
    n = std::cos(b) * ring + glm::vec3(0, std::sin(b), 0);
    p = radius * ring + tube * n;
  });
  return Finish(m, smooth);
}

std::shared_ptr<Mesh> Mesh::FromArrays(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices,
                                       bool smooth) {
  auto m = std::make_shared<Mesh>();
  // Fields other than the position keep the Vertex defaults until the normals are computed.
  m->vertices_.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) m->vertices_[i].position = positions[i];
  m->indices_ = indices;
  // Both branches also raise version_, which the direct writes above bypass.
  if (smooth)
    m->RecalculateNormals();
  else
    m->MakeFlat();
  return m;
}

}  // namespace Engine
