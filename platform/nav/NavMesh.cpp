/*
 * Turns a triangle soup into a single-tile navigation mesh and answers nearest-point and path
 * queries on it. Build checks its input, voxelises the triangles with Recast, shrinks and
 * partitions the walkable cells into polygons, then packs those into a Detour mesh with a query
 * object and a filter. These are stored as members only once every stage has succeeded, so query_
 * being set is the sign that the mesh can be used. SamplePosition and FindPath test it first, and
 * both use WithinReach to keep far-off coordinates away from Detour.
 */
#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace cd {
namespace {

// The address of one x is passed on as the start of a float array, so padding in Vec3 would shift
// the coordinates that follow.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads Vec3 arrays as packed floats");

// Detour's filter passes a polygon only if it shares a flag bit with the include mask; a polygon
// left at 0 is never found or crossed.
constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxNodes = 4096;
// Limits both the polygons and the corners of one path. A polygon path cut off here does not end
// in the goal polygon, so FindPath treats it like an unreachable goal.
constexpr int kMaxPath = 512;
// The largest heightfield we agree to voxelise: far above a city block at the default cell size,
// and it keeps a wrong cell size from eating the memory of a phone.
constexpr long long kMaxCells = 16'000'000;
// How far from the mesh an agent or a path end may be and still be snapped onto it.
constexpr float kSnapExtents[3] = {2.0f, 4.0f, 2.0f};

// Recast reports through a context; only its errors reach our log.
class RecastLog : public rcContext {
 public:
  RecastLog() : rcContext(true) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int) override {
    if (category == RC_LOG_ERROR) Log::Error(std::string("Navigation mesh: ") + msg);
  }
};

// Owns the intermediate Recast objects, so that each early return in Build releases what was
// allocated so far. The free functions accept null, which covers the stages not reached.
struct RecastParts {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

// Returns false so that a caller can log and leave in one statement.
bool Fail(const std::string& why) {
  Log::Error("Navigation mesh not built: " + why);
  return false;
}

Vec3 ToVec3(const float* p) {
  return Vec3(p[0], p[1], p[2]);
}

}  // namespace

void NavMesh::MeshDeleter::operator()(dtNavMesh* m) const {
  dtFreeNavMesh(m);
}
void NavMesh::QueryDeleter::operator()(dtNavMeshQuery* q) const {
  dtFreeNavMeshQuery(q);
}

// Defined here, where the Detour types are complete; the header only declares them, and deleting
// the filter needs its full definition.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

// The query keeps a plain pointer to the mesh, so it goes first. Filter() dereferences filter_ and
// must not be called after this until a Build succeeds.
void NavMesh::Clear() {
  query_.reset();
  mesh_.reset();
  filter_.reset();
  polygons_ = 0;
}

bool NavMesh::Build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                    const NavBuildSettings& s, const std::vector<uint8_t>& solidTriangles) {
  // Emptying first means that any failure below leaves no mesh, rather than the previous one.
  Clear();
  settings_ = s;
  const int nverts = static_cast<int>(vertices.size());
  const int ntris = static_cast<int>(triangles.size() / 3);
  if (triangles.size() % 3 != 0)
    return Fail("the triangle list holds " + std::to_string(triangles.size()) +
                " indices, not a multiple of 3");
  if (ntris == 0) return Fail("no triangles were given");
  if (!solidTriangles.empty() && solidTriangles.size() != static_cast<size_t>(ntris))
    return Fail("the solid flags name " + std::to_string(solidTriangles.size()) +
                " triangles, the list has " + std::to_string(ntris));
  // Recast indexes the vertices without checking, so a bad index has to be caught here.
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || triangles[i] >= nverts)
      return Fail("triangle " + std::to_string(i / 3) + " names vertex " +
                  std::to_string(triangles[i]) + " of " + std::to_string(nverts));
  for (int i = 0; i < nverts; ++i)
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) ||
        !std::isfinite(vertices[i].z))
      return Fail("vertex " + std::to_string(i) + " is not a finite number");
  // Written as negated comparisons, the first three tests refuse NaN as well as zero; these values
  // are divisors or must span at least one cell.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 ||
      s.agentClimb < 0)
    return Fail("cell sizes and agent height must be positive, radius and climb not negative");

  // At least one triangle with valid indices got this far, so there is a first vertex to point at.
  const float* verts = &vertices[0].x;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Clearance and radius round up and climb rounds down, so the voxel agent is never smaller or
  // more nimble than the real one. The defaults give 1.8 / 0.2 = 9 cells of clearance, 0.4 / 0.2 =
  // 2 of climb and 0.4 / 0.4 = 1 of radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes are counted in cells: 4 square metres at 0.16 per cell is about 25 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = 1.0f * cfg.ch;
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  // A margin so the walkable edge of the outermost surface is not cut by the grid border.
  for (int a : {0, 2}) {
    cfg.bmin[a] -= cfg.cs;
    cfg.bmax[a] += cfg.cs;
  }
  cfg.bmax[1] += s.agentHeight;
  // Recast puts a surface at the top of its voxel, one cell above a height that falls on a cell
  // boundary. Lowering the grid by just under a cell puts such surfaces (ground at 0, kerbs at a
  // multiple of the cell height) back where they are; others come out at most a cell high.
  cfg.bmin[1] -= 0.999f * cfg.ch;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Widened before multiplying, since the product of two ints could overflow. The limit equals
  // 4000 x 4000 cells, a square 1600 m wide at the default cell size.
  if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells)
    return Fail("the area needs " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells at a cell size of " + std::to_string(cfg.cs) + "; raise the cell size");

  RecastLog ctx;
  RecastParts r;
  r.solid = rcAllocHeightfield();
  if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
    return Fail("out of memory for the heightfield");

  std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, triangles.data(), ntris,
                          areas.data());
  // Must follow the slope marking, which would otherwise make flat roofs walkable again. The
  // triangles are still rasterised, so they keep blocking the space they fill.
  for (size_t i = 0; i < solidTriangles.size(); ++i)
    if (solidTriangles[i]) areas[i] = RC_NULL_AREA;
  if (!rcRasterizeTriangles(&ctx, verts, nverts, triangles.data(), areas.data(), ntris, *r.solid,
                            cfg.walkableClimb))
    return Fail("rasterising the triangles failed");
  // This filter adds walkable spans, such as kerbs within climbing height, while the next two only
  // remove them at ledges and under low ceilings. Run after them, it could bring back spans they
  // had taken out.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

  r.compact = rcAllocCompactHeightfield();
  if (!r.compact ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.compact))
    return Fail("building the compact heightfield failed");
  // The compact field replaces the solid one, so its memory is released before the later stages
  // allocate theirs. The null keeps the destructor from freeing it twice.
  rcFreeHeightField(r.solid);
  r.solid = nullptr;
  // Pulling the walkable area back by the agent's radius lets the path search treat the agent as a
  // point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.compact))
    return Fail("eroding the walkable area failed");
  // Watershed regions give the tidiest polygons for open streets and squares.
  if (!rcBuildDistanceField(&ctx, *r.compact) ||
      !rcBuildRegions(&ctx, *r.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Fail("partitioning the walkable area failed");

  r.contours = rcAllocContourSet();
  if (!r.contours ||
      !rcBuildContours(&ctx, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours))
    return Fail("tracing the contours failed");
  // Reached when every surface is too steep, flagged solid, eroded away or in too small a region.
  if (r.contours->nconts == 0) return Fail("nothing in the geometry is walkable");
  r.polys = rcAllocPolyMesh();
  if (!r.polys || !rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.polys))
    return Fail("building the polygons failed");
  r.detail = rcAllocPolyMeshDetail();
  if (!r.detail || !rcBuildPolyMeshDetail(&ctx, *r.polys, *r.compact, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *r.detail))
    return Fail("building the detail mesh failed");
  if (r.polys->nverts >= 0xffff) return Fail("too many vertices for one tile; raise the cell size");
  for (int i = 0; i < r.polys->npolys; ++i)
    r.polys->flags[i] = r.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams p{};
  p.verts = r.polys->verts;
  p.vertCount = r.polys->nverts;
  p.polys = r.polys->polys;
  p.polyAreas = r.polys->areas;
  p.polyFlags = r.polys->flags;
  p.polyCount = r.polys->npolys;
  p.nvp = r.polys->nvp;
  p.detailMeshes = r.detail->meshes;
  p.detailVerts = r.detail->verts;
  p.detailVertsCount = r.detail->nverts;
  p.detailTris = r.detail->tris;
  p.detailTriCount = r.detail->ntris;
  // Detour takes these in metres, unlike the rounded cell counts given to Recast.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentClimb;
  rcVcopy(p.bmin, r.polys->bmin);
  rcVcopy(p.bmax, r.polys->bmax);
  boundsMin_ = ToVec3(r.polys->bmin);
  boundsMax_ = ToVec3(r.polys->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&p, &data, &dataSize)) return Fail("Detour refused the polygons");

  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh) {
    dtFree(data);
    return Fail("out of memory for the navigation mesh");
  }
  // On success the flag makes the mesh the owner of data; on failure it is still ours to free.
  if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return Fail("Detour could not load the navigation mesh");
  }
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kMaxNodes)))
    return Fail("out of memory for the path search");

  filter_ = std::make_unique<dtQueryFilter>();
  filter_->setIncludeFlags(0xffff);
  filter_->setExcludeFlags(0);
  // Moving the pointers leaves the mesh at the same address, so the query set up on it stays
  // valid.
  mesh_ = std::move(mesh);
  query_ = std::move(query);
  polygons_ = r.polys->npolys;
  return true;
}

// For a mesh spanning 0 to 100 on x, its longest side, the margin is 1100 and a box may reach from
// -1100 to 1200 on that axis.
bool NavMesh::WithinReach(Vec3 centre, Vec3 extents) const {
  const Vec3 size = boundsMax_ - boundsMin_;
  const float margin = std::max({size.x, size.y, size.z}) + 1000;  // metres
  for (int a = 0; a < 3; ++a) {
    const float lo = centre[a] - extents[a], hi = centre[a] + extents[a];
    // Comparisons with NaN are false, so the range test below would let one through.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    if (lo < boundsMin_[a] - margin || hi > boundsMax_[a] + margin) return false;
  }
  return true;
}

// Searches a box around the point, then measures the true distance, because the corners of a box
// reach farther than maxDistance.
bool NavMesh::SamplePosition(Vec3 point, float maxDistance, Vec3& nearest) const {
  if (!query_ || !(maxDistance >= 0)) return false;
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
  Vec3 centre = point;
  Vec3 ext(maxDistance);
  if (!WithinReach(centre, ext)) {
    // A far-off point or a huge radius: search the whole mesh from the nearest point of its
    // bounds instead; the distance check below still holds the result to the radius.
    centre = glm::clamp(point, boundsMin_, boundsMax_);
    // The full size is used as a half-extent, so the box covers the mesh even when centre lies on
    // its edge.
    ext = boundsMax_ - boundsMin_ + Vec3(1);
  }
  dtPolyRef ref = 0;
  float found[3];
  // An empty box is not an error to Detour: the call succeeds and leaves ref at 0.
  if (dtStatusFailed(query_->findNearestPoly(&centre.x, &ext.x, filter_.get(), &ref, found)) ||
      !ref)
    return false;
  const Vec3 p = ToVec3(found);
  if (glm::length(p - point) > maxDistance) return false;
  nearest = p;
  return true;
}

// Snaps both ends onto the mesh, finds the chain of polygons between them, then pulls a line tight
// through that chain to get the corners.
bool NavMesh::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!query_) return false;
  const Vec3 snap(kSnapExtents[0], kSnapExtents[1], kSnapExtents[2]);
  if (!WithinReach(from, snap) || !WithinReach(to, snap)) return false;  // cannot snap to it
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  query_->findNearestPoly(&from.x, kSnapExtents, filter_.get(), &startRef, start);
  query_->findNearestPoly(&to.x, kSnapExtents, filter_.get(), &endRef, end);
  if (!startRef || !endRef) return false;
  dtPolyRef path[kMaxPath];
  int npath = 0;
  query_->findPath(startRef, endRef, start, end, filter_.get(), path, &npath, kMaxPath);
  if (npath == 0) return false;
  // The chain stopped short of the goal, so the end moves to the closest point of its last
  // polygon; the straight path must end inside the chain.
  if (path[npath - 1] != endRef) query_->closestPointOnPoly(path[npath - 1], end, end, nullptr);
  float straight[kMaxPath * 3];
  int nstraight = 0;
  query_->findStraightPath(start, end, path, npath, straight, nullptr, nullptr, &nstraight,
                           kMaxPath);
  for (int i = 0; i < nstraight; ++i) corners.push_back(ToVec3(&straight[i * 3]));
  return nstraight > 0;
}

}  // namespace cd
