#pragma once
// Paths over a navigation mesh, built with Recast and queried with Detour.
//
// The scene's solid geometry (ground and obstacles, world-space triangles)
// goes in; Recast marks what an agent of the given size can stand on and walk
// between, and Detour finds the corners of the shortest path around the rest.
//
// Usage:
//   NavMeshGeometry g;
//   g.AddBox({-5, -0.1f, -5}, {5, 0, 5});   // floor
//   g.AddBox({-1, 0, -3}, {1, 1, 3});       // a wall
//   NavMesh::Build(g);
//   NavMeshPath path;
//   NavMesh::CalculatePath({-3, 0, 0}, {3, 0, 0}, NavMesh::AllAreas, path);  // around the wall
//
// There is one navigation mesh per process, like the scene's baked one; the
// statics reset clears it. The web build has no Recast/Detour: there
// Available() is false and nothing walkable is ever built.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

struct NavMeshBuildSettings {
  float cellSize = 0.1f;     // voxel edge on the ground plane
  float cellHeight = 0.05f;  // voxel height
  float agentHeight = 1.0f;
  float agentRadius = 0.2f;
  float agentMaxClimb = 0.2f;  // highest step the agent walks up
  float agentMaxSlope = 45.0f;  // degrees
};

// World-space triangles the navigation mesh is built from. A triangle faces
// the side cross(b - a, c - a) points to (the engine's mesh convention); only
// faces turned up, not steeper than the agent's slope, can be walked on.
class NavMeshGeometry {
 public:
  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  // An axis-aligned box from its two corners.
  void AddBox(const glm::vec3& min, const glm::vec3& max);
  // Indexed triangles (three indices each), moved by transform.
  void AddMesh(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices,
               const glm::mat4& transform = glm::mat4(1.0f));
  const std::vector<float>& Vertices() const { return vertices_; }
  const std::vector<int>& Triangles() const { return triangles_; }
  bool Empty() const { return triangles_.empty(); }

 private:
  int AddVertex(const glm::vec3& v);
  std::vector<float> vertices_;
  std::vector<int> triangles_;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
 public:
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  // From the start to the end (or, for a partial path, to the nearest reachable point).
  std::vector<glm::vec3> corners;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

class NavMesh {
 public:
  // Every area; the walkable ground is area 0 (bit 0 of a mask).
  static constexpr int AllAreas = -1;
  // False in a build without navigation meshes (the web build has no
  // Recast/Detour): Build then always fails and no path is ever found.
  static bool Available();
  // Replaces the navigation mesh; false (and no mesh) when nothing walkable results.
  static bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings = {});
  static bool HasMesh();
  static void Clear();
  // Fills path from the points on the mesh nearest to from and to. False with
  // an invalid path when either end is off the mesh; a target that cannot be
  // reached gives a partial path to the nearest reachable point.
  static bool CalculatePath(const glm::vec3& from, const glm::vec3& to, int areaMask, NavMeshPath& path);
};

}  // namespace Engine
