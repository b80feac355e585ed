#pragma once
// The navigation of the current scene: it gathers the NavSurface and NavObstacle boxes of the
// live scene and builds one NavMesh from them, lazily, the first time something needs the mesh
// after the boxes changed (a scene load, a surface or obstacle switched on or off). NavAgents
// find it on the engine.
//
//   cd::Navigation navigation(engine);   // provides itself on the engine and joins the frame
//   ...
//   cd::Vec3 p;
//   if (navigation.SamplePosition(wanted, 1.0f, p)) agent->SetDestination(p);
#include "platform/core/Engine.h"
#include "platform/core/Subsystem.h"
#include "platform/nav/NavMesh.h"

namespace cd {

class Navigation : public Subsystem {
 public:
  /// Provides itself on `engine` (engine.Get<Navigation>()) and joins its frame; both are undone
  /// by the destructor. The engine must outlive it.
  explicit Navigation(Engine& engine);
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  /// Used by the next build. Changing them does not rebuild by itself: call Rebuild().
  NavBuildSettings settings;

  /// The mesh of the scene, built now if the scene's surfaces changed since the last build.
  /// Empty (IsReady() false) when the scene has no NavSurface. Valid until the next build.
  const NavMesh& Mesh();
  /// The mesh as last built, never rebuilt by this call: for code that holds polygons of it.
  const NavMesh& CurrentMesh() const { return mesh_; }
  /// The nearest walkable point within `maxDistance` of `point`; false if none.
  bool SamplePosition(Vec3 point, float maxDistance, Vec3& nearest);
  /// Builds the mesh again now from the live surfaces and obstacles (after moving one of them).
  void Rebuild();
  /// Asks for a build the next time the mesh is needed. Surfaces and obstacles call it when they
  /// come and go.
  void MarkDirty() { dirty_ = true; }

  /// Grows with every build; agents compare it to know that their polygons are gone.
  unsigned Version() const { return version_; }
  /// Wall-clock time of the last build, in milliseconds.
  double LastBuildMilliseconds() const { return lastBuildMs_; }

  /// Collects the triangles of the live surfaces (walkable) and obstacles (solid).
  void GatherGeometry(std::vector<Vec3>& vertices, std::vector<int>& triangles,
                      std::vector<uint8_t>& solid) const;

  // Subsystem hooks
  void EndFrame() override;
  void SceneUnloading() override;

 private:
  Engine* engine_;
  NavMesh mesh_;
  unsigned version_ = 0;
  double lastBuildMs_ = 0;
  bool dirty_ = true;
};

}  // namespace cd
