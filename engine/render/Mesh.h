#pragma once
// Triangle meshes: procedural shapes and meshes from vertex arrays.
//
// Winding: seen from the side its normal points to, a front face runs
// clockwise, so cross(b - a, c - a) is the outward normal in our left-handed
// world. A mesh may be refilled every frame (particles, the view cone): the
// renderer re-uploads it when Version() changes and keeps its GL buffers.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

// A range of the index array drawn with one material slot.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Procedural shapes, centred on the origin, one unit across (radius 0.5).
  // Low-poly shapes come flat-shaded; pass smooth = true for shared normals.
  static std::shared_ptr<Mesh> Cube(bool smooth = false);
  static std::shared_ptr<Mesh> Cylinder(int segments = 12, bool smooth = false);
  static std::shared_ptr<Mesh> Cone(int segments = 12, bool smooth = false);
  static std::shared_ptr<Mesh> Sphere(int segments = 12, int rings = 8, bool smooth = false);
  // Height 2 (y from -1 to 1), radius 0.5.
  static std::shared_ptr<Mesh> Capsule(int segments = 12, int rings = 4, bool smooth = false);
  // A plane on y = 0 facing up, 10 units across, subdivided.
  static std::shared_ptr<Mesh> Plane(int subdivisions = 10);
  // A quad on z = 0 facing -z (towards a camera looking down +z), 1 unit across.
  static std::shared_ptr<Mesh> Quad();
  static std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tube = 0.2f, int segments = 16, int sides = 8,
                                     bool smooth = false);
  // A mesh from arrays; normals are computed unless given.
  static std::shared_ptr<Mesh> FromArrays(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices,
                                          bool smooth = false);

  const std::vector<Vertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }
  size_t TriangleCount() const { return indices_.size() / 3; }

  // Refilling: Clear keeps the capacity, so a warm dynamic mesh allocates nothing.
  void Clear();
  // Room for this many vertices and indices, so the first fills allocate nothing either.
  void Reserve(size_t vertices, size_t indices);
  uint32_t AddVertex(const Vertex& v);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Two triangles a-b-c, a-c-d (clockwise seen from the front).
  void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  void SetVertices(std::vector<Vertex> v);
  void SetIndices(std::vector<uint32_t> i);
  // Starts a new sub-mesh at the current end of the index array.
  void BeginSubMesh();
  // Marks the contents changed after direct edits.
  void MarkChanged() { ++version_; }

  // Per-face normals: every triangle gets its own three vertices.
  void MakeFlat();
  // Area-weighted normals over vertices at the same position.
  void RecalculateNormals();
  void SetColor(const glm::vec4& c);
  void Transform(const glm::mat4& m);

  // Kept until the contents change.
  glm::vec3 BoundsMin() const;
  glm::vec3 BoundsMax() const;
  uint64_t Version() const { return version_; }

  // Renderer side: the GL objects of this mesh (0 until first drawn).
  struct Gpu {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint64_t uploaded = 0;  // version in the buffers
    size_t vboBytes = 0, iboBytes = 0;
    uint32_t generation = 0;  // GL context generation the names belong to
  };
  Gpu& GpuState() const { return gpu_; }

 private:
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  void UpdateBounds() const;

  uint64_t version_ = 1;
  mutable uint64_t boundsVersion_ = 0;
  mutable glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
  mutable Gpu gpu_;
};

}  // namespace Engine
