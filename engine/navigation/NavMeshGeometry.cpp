// The triangles a navigation mesh is built from; the same wherever the mesh
// is built (or cannot be).
#include "engine/navigation/Navigation.h"

namespace Engine {

// Corners are not shared between triangles: the first call uses indices 0, 1, 2 and the next 3, 4,
// 5.
void NavMeshGeometry::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const int ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c);
  triangles_.insert(triangles_.end(), {ia, ib, ic});
}

void NavMeshGeometry::AddBox(const glm::vec3& min, const glm::vec3& max) {
  const glm::vec3 p[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z},
                          {min.x, min.y, max.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z},
                          {max.x, max.y, max.z}, {min.x, max.y, max.z}};
  // Corner indices go around each face, but not in a consistent direction; the loop below settles
  // the winding.
  const int faces[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  const glm::vec3 centre = (min + max) * 0.5f;
  for (auto& f : faces) {
    // Outward faces: only the top can be stood on.
    const glm::vec3 n = glm::cross(p[f[1]] - p[f[0]], p[f[2]] - p[f[0]]);
    // A normal pointing away from the centre is outward. The top face {4, 5, 6, 7} comes out
    // pointing down, so corners 1 and 3 trade places and its triangles face up.
    const bool outward = glm::dot(n, p[f[0]] - centre) > 0.0f;
    const int b = outward ? 1 : 3, d = outward ? 3 : 1;
    AddTriangle(p[f[0]], p[f[b]], p[f[2]]);
    AddTriangle(p[f[0]], p[f[2]], p[f[d]]);
  }
}

void NavMeshGeometry::AddMesh(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices,
                              const glm::mat4& transform) {
  auto at = [&](uint32_t i) { return glm::vec3(transform * glm::vec4(positions[i], 1.0f)); };
  // One or two leftover indices are ignored: seven indices give two triangles.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) AddTriangle(at(indices[i]), at(indices[i + 1]), at(indices[i + 2]));
}

// Three floats make a vertex, so with six stored the new index is 6 / 3 - 1 = 1.
int NavMeshGeometry::AddVertex(const glm::vec3& v) {
  vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
  return static_cast<int>(vertices_.size() / 3 - 1);
}

}  // namespace Engine
