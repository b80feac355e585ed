/*
 * Computes the world-space corners of navigation boxes and marks the mesh stale whenever a surface
 * or obstacle comes or goes.
 */
#include "platform/nav/NavSurface.h"

#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"

namespace cd {
namespace {

void SurfacesChanged(const Component& c) {
  // Without a Navigation nothing needs marking: one created later starts dirty and gathers the
  // live boxes itself.
  if (Navigation* n = c.engine().Get<Navigation>()) n->MarkDirty();
}

}  // namespace

void NavBoxCorners(const GameObject& object, Vec3 center, Vec3 size, Vec3 out[8]) {
  const Mat4 m = object.WorldMatrix();
  for (int i = 0; i < 8; ++i) {
    // With size (10, 0, 10) and no offset, i = 5 gives (5, 0, 5), the same point as i = 7.
    const Vec3 local = center + 0.5f * Vec3(i & 1 ? size.x : -size.x, i & 2 ? size.y : -size.y,
                                            i & 4 ? size.z : -size.z);
    out[i] = Vec3(m * glm::vec4(local, 1.0f));
  }
}

void NavSurface::OnActivate() {
  SurfacesChanged(*this);
}
void NavSurface::OnDeactivate() {
  SurfacesChanged(*this);
}
void NavSurface::OnReactivate() {
  SurfacesChanged(*this);
}
void NavObstacle::OnActivate() {
  SurfacesChanged(*this);
}
void NavObstacle::OnDeactivate() {
  SurfacesChanged(*this);
}
void NavObstacle::OnReactivate() {
  SurfacesChanged(*this);
}

CD_REGISTER(NavSurface);
CD_REGISTER(NavObstacle);

}  // namespace cd
