// Builds without Recast/Detour (the web build: its source package cannot be
// fetched there). Geometry is still collected, but no mesh is ever built, so
// every path is invalid and Available says why.
#include "engine/core/Log.h"
#include "engine/navigation/Navigation.h"

namespace Engine {

bool NavMesh::Available() { return false; }

bool NavMesh::Build(const NavMeshGeometry&, const NavMeshBuildSettings&) {
  Log::Warning("navigation meshes are not available in this build: no paths");
  return false;
}

bool NavMesh::HasMesh() { return false; }

void NavMesh::Clear() {}

bool NavMesh::CalculatePath(const glm::vec3&, const glm::vec3&, int, NavMeshPath& path) {
  path.ClearCorners();
  return false;
}

}  // namespace Engine
