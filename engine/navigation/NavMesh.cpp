/*
 * Turns collected triangles into a walkable polygon mesh with Recast and answers path queries on
 * it with Detour. Build converts the settings to voxel units, runs Recast's stages in order, packs
 * the result into Detour's tile format and stores mesh and query together in the shared State once
 * every step has succeeded. CalculatePath reads that state, so it fails until a Build has
 * succeeded and again after Clear.
 */
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <memory>

#include "engine/core/Statics.h"
#include "engine/navigation/Navigation.h"

namespace Engine {

namespace {

// Bounds both the polygon corridor and the corner list in CalculatePath, which live on the stack.
// A corridor that needs more polygons is cut short and reported as partial.
constexpr int kMaxPathPolys = 256;
// Size of the node pool one search may use; when it runs out, findPath returns its best partial
// corridor.
constexpr int kMaxQueryNodes = 2048;
// Recast reserves area 0 for unwalkable surface while it builds, so this value may be assigned
// only after the polygon mesh is finished.
constexpr unsigned char kWalkableArea = 0;
// How far from the mesh an end point may lie and still snap onto it.
constexpr float kSnapExtents[3] = {1.0f, 2.0f, 1.0f};

struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// Member order matters: the query keeps a raw pointer to the mesh, and members are destroyed in
// reverse, so the query goes first.
struct State {
  RecastPtr<dtNavMesh> mesh;
  RecastPtr<dtNavMeshQuery> query;
};
State& S() {
  static State s;
  return s;
}

const StaticReset resetNavigation([] { NavMesh::Clear(); });

rcConfig MakeConfig(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
  rcConfig c{};
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so voxel rounding never lets the agent
  // through a tighter gap or up a higher step than asked. The defaults give 1.0 / 0.05 = 20 voxels
  // of height, 4 of climb and 2 of radius.
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = static_cast<int>(12.0f / c.cs);
  c.maxSimplificationError = 1.3f;
  // Both areas count cells, so their real size follows cellSize: at 0.1 the merge limit of 400
  // cells covers 4 square units.
  c.minRegionArea = 4;
  c.mergeRegionArea = 400;
  c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  c.detailSampleDist = c.cs * 6.0f;
  c.detailSampleMaxError = c.ch;
  const int nv = static_cast<int>(g.Vertices().size() / 3);
  // Reads the first vertex unconditionally, which is why Build turns empty geometry away before
  // calling this.
  rcCalcBounds(g.Vertices().data(), nv, c.bmin, c.bmax);
  rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
  return c;
}

// Voxelises the geometry and traces the walkable polygons.
bool BuildPolyMesh(rcContext& ctx, const NavMeshGeometry& g, const rcConfig& c, rcPolyMesh& poly,
                   rcPolyMeshDetail& detail) {
  const int nv = static_cast<int>(g.Vertices().size() / 3);
  const int nt = static_cast<int>(g.Triangles().size() / 3);
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return false;
  // Zero means unwalkable. Marking raises only triangles within the slope limit; steeper ones are
  // still rasterised and so act as obstacles.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, g.Vertices().data(), nv, g.Triangles().data(), nt,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, g.Vertices().data(), nv, g.Triangles().data(), areas.data(), nt, *solid,
                            c.walkableClimb))
    return false;
  // Must come before the ledge filter: it makes low steps walkable again and would otherwise undo
  // that filter's work.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) return false;
  // Pulls the walkable area back from walls and edges by the agent's radius, so that a path can
  // treat the agent as a point. Regions are built from the eroded area, hence the order.
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return false;
  if (!rcBuildDistanceField(&ctx, *chf)) return false;
  if (!rcBuildRegions(&ctx, *chf, 0, c.minRegionArea, c.mergeRegionArea)) return false;

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *contours)) return false;
  if (!rcBuildPolyMesh(&ctx, *contours, c.maxVertsPerPoly, poly)) return false;
  return rcBuildPolyMeshDetail(&ctx, poly, *chf, c.detailSampleDist, c.detailSampleMaxError, detail);
}

}  // namespace

bool NavMesh::Available() { return true; }

// Recast's walkable polygons, under the engine's area and flag convention.
bool NavMesh::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
  // Dropping the old mesh first means that each failing return below leaves no mesh at all.
  Clear();
  if (geometry.Empty()) return false;
  rcContext ctx(false);
  const rcConfig c = MakeConfig(geometry, settings);
  RecastPtr<rcPolyMesh> poly(rcAllocPolyMesh());
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  // Recast can succeed and still yield no polygons, for example when every face is too steep.
  if (!poly || !detail || !BuildPolyMesh(ctx, geometry, c, *poly, *detail) || poly->npolys == 0) return false;

  for (int i = 0; i < poly->npolys; ++i) {
    // Has to precede the flag step: RC_WALKABLE_AREA is 63, which would get no flag and be
    // filtered out of every query. As area 0 it gets 1 << 0 = 1.
    if (poly->areas[i] == RC_WALKABLE_AREA) poly->areas[i] = kWalkableArea;
    // One flag bit per area, so an area mask filters polygons; areas past 15 have none.
    poly->flags[i] = poly->areas[i] < 16 ? static_cast<unsigned short>(1u << poly->areas[i]) : 0;
  }
  dtNavMeshCreateParams p{};
  p.verts = poly->verts;
  p.vertCount = poly->nverts;
  p.polys = poly->polys;
  p.polyAreas = poly->areas;
  p.polyFlags = poly->flags;
  p.polyCount = poly->npolys;
  p.nvp = poly->nvp;
  p.detailMeshes = detail->meshes;
  p.detailVerts = detail->verts;
  p.detailVertsCount = detail->nverts;
  p.detailTris = detail->tris;
  p.detailTriCount = detail->ntris;
  // World units here, unlike the voxel counts of the same names in the config.
  p.walkableHeight = settings.agentHeight;
  p.walkableRadius = settings.agentRadius;
  p.walkableClimb = settings.agentMaxClimb;
  rcVcopy(p.bmin, poly->bmin);
  rcVcopy(p.bmax, poly->bmax);
  p.cs = c.cs;
  p.ch = c.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return false;
  RecastPtr<dtNavMesh> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // the mesh frees it only once it took it
    return false;
  }
  RecastPtr<dtNavMeshQuery> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes))) return false;
  // Moving the pointers leaves the mesh object where it is, so the query's pointer to it stays
  // valid.
  S().mesh = std::move(mesh);
  S().query = std::move(query);
  return true;
}

bool NavMesh::HasMesh() { return S().query != nullptr; }

void NavMesh::Clear() {
  // The query refers to the mesh, so it is released first.
  S().query.reset();
  S().mesh.reset();
}

bool NavMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  dtNavMeshQuery* q = S().query.get();
  if (!q) return false;
  dtQueryFilter filter;
  // AllAreas (-1) becomes 0xffff and accepts all sixteen flag bits; a mask of 0 accepts no
  // polygon, so the call returns false.
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  // Finding nothing within the extents still counts as success in Detour and leaves the reference
  // 0, so both are tested. The snapped point lands in start.
  if (dtStatusFailed(q->findNearestPoly(&from.x, kSnapExtents, &filter, &startRef, start)) || !startRef) return false;
  if (dtStatusFailed(q->findNearestPoly(&to.x, kSnapExtents, &filter, &endRef, end)) || !endRef) return false;

  dtPolyRef polys[kMaxPathPolys];
  int polyCount = 0;
  const dtStatus found = q->findPath(startRef, endRef, start, end, &filter, polys, &polyCount, kMaxPathPolys);
  if (dtStatusFailed(found) || polyCount == 0) return false;
  // Comparing the last polygon with the target also catches a corridor cut off by the buffer size.
  const bool partial = (found & DT_PARTIAL_RESULT) != 0 || polys[polyCount - 1] != endRef;
  if (partial) {
    // Aim at the point of the last reached polygon nearest to the target.
    if (dtStatusFailed(q->closestPointOnPoly(polys[polyCount - 1], end, end, nullptr))) return false;
  }
  float straight[kMaxPathPolys * 3];
  int cornerCount = 0;
  if (dtStatusFailed(
          q->findStraightPath(start, end, polys, polyCount, straight, nullptr, nullptr, &cornerCount, kMaxPathPolys)))
    return false;
  for (int i = 0; i < cornerCount; ++i)
    path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

}  // namespace Engine
