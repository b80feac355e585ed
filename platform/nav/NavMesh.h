#pragma once
// A walkable navigation mesh built with Recast and searched with Detour. Scripts rarely touch it:
// they use NavAgent and Navigation::SamplePosition. Tools, tests and benchmarks build one
// directly from triangles.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace cd {

/// How the walkable surface is cut out of the geometry. Lengths in world units (metres).
struct NavBuildSettings {
  float cellSize = 0.4f;        // horizontal voxel size: smaller is finer and slower (quadratic)
  float cellHeight = 0.2f;      // vertical voxel size
  float agentRadius = 0.4f;     // the mesh keeps this far from walls and obstacles
  float agentHeight = 1.8f;     // clearance needed under overhangs
  float agentClimb = 0.4f;      // highest step an agent walks up
  float agentMaxSlope = 45.0f;  // degrees; steeper triangles are not walkable
  float minRegionArea = 4.0f;   // square metres; smaller walkable islands are dropped
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Building --------------------------------------------------------------------------------
  /// Replaces the mesh with one built from `triangles` (three vertex indices each). Triangles
  /// flagged in `solidTriangles` (one entry per triangle, empty for none) block agents but are
  /// never walked on, so the roofs of buildings do not become islands. On bad input or a Recast
  /// failure returns false after one error line, and the mesh is empty.
  bool Build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
             const NavBuildSettings& settings, const std::vector<uint8_t>& solidTriangles = {});
  void Clear();
  bool IsReady() const { return query_ != nullptr; }
  const NavBuildSettings& Settings() const { return settings_; }
  int PolygonCount() const { return polygons_; }

  // Queries ---------------------------------------------------------------------------------
  /// The nearest point of the walkable mesh within `maxDistance` of `point`; false if there is
  /// none (or no mesh). `nearest` is written only on success.
  bool SamplePosition(Vec3 point, float maxDistance, Vec3& nearest) const;
  /// The corners of the shortest walkable path from `from` to `to`, both ends included. When `to`
  /// cannot be reached the path ends at the reachable point nearest to it. False when either end
  /// is off the mesh (farther than 2 m across, 4 m up or down).
  bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;

  // For the agents (Detour objects; valid until the next Build or Clear) -----------------------
  dtNavMesh* Detour() const { return mesh_.get(); }
  dtNavMeshQuery* Query() const { return query_.get(); }
  const dtQueryFilter& Filter() const { return *filter_; }

 private:
  struct MeshDeleter {
    void operator()(dtNavMesh* m) const;
  };
  struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const;
  };
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh_;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  std::unique_ptr<dtQueryFilter> filter_;
  /// True when the box `centre` ± `extents` lies within the mesh's bounds widened by the mesh's
  /// own size and a kilometre. Detour turns query boxes into tile numbers by float-to-int conversions, which
  /// have no defined result for far-off points (and hang the search on 64-bit ARM).
  bool WithinReach(Vec3 centre, Vec3 extents) const;

  NavBuildSettings settings_;
  int polygons_ = 0;
  Vec3 boundsMin_{0};
  Vec3 boundsMax_{0};
};

}  // namespace cd
