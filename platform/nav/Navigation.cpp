#include "platform/nav/Navigation.h"

#include <chrono>

#include "platform/nav/NavSurface.h"

namespace cd {
namespace {

// The corners of each box face, in order around the face.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                              {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
constexpr int kTopFace = 3;

// Appends the faces of a box. Recast reads a triangle's facing from its winding, so each triangle
// is wound to face away from the box centre whatever mirroring the object's scale brings.
void AddBox(const Vec3 c[8], bool topOnly, bool solid, std::vector<Vec3>& vertices,
            std::vector<int>& triangles, std::vector<uint8_t>& solidFlags) {
  Vec3 middle(0);
  for (int i = 0; i < 8; ++i) middle += c[i] / 8.0f;
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), c, c + 8);
  for (int f = topOnly ? kTopFace : 0; f < (topOnly ? kTopFace + 1 : 6); ++f) {
    const int* q = kFaces[f];
    for (int t = 0; t < 2; ++t) {
      int a = q[0], b = q[1 + t], d = q[2 + t];
      Vec3 n = glm::cross(c[b] - c[a], c[d] - c[a]);
      Vec3 out = (c[a] + c[b] + c[d]) / 3.0f - middle;
      // A flat box has no inside; its one face must look up.
      if (topOnly) out = Vec3(0, 1, 0);
      if (glm::dot(n, out) < 0) std::swap(b, d);
      triangles.insert(triangles.end(), {base + a, base + b, base + d});
      solidFlags.push_back(solid ? 1 : 0);
    }
  }
}

}  // namespace

Navigation::Navigation(Engine& engine) : engine_(&engine) {
  engine.Provide<Navigation>(this);
  engine.AddSubsystem(this);
}

Navigation::~Navigation() {
  if (engine_->Get<Navigation>() == this) engine_->Provide<Navigation>(nullptr);
  engine_->RemoveSubsystem(this);
}

const NavMesh& Navigation::Mesh() {
  if (dirty_) Rebuild();
  return mesh_;
}

bool Navigation::SamplePosition(Vec3 point, float maxDistance, Vec3& nearest) {
  return Mesh().SamplePosition(point, maxDistance, nearest);
}

void Navigation::GatherGeometry(std::vector<Vec3>& vertices, std::vector<int>& triangles,
                                std::vector<uint8_t>& solid) const {
  std::vector<NavSurface*> surfaces;
  std::vector<NavObstacle*> obstacles;
  engine_->FindComponents(surfaces);
  engine_->FindComponents(obstacles);
  Vec3 c[8];
  for (const NavSurface* s : surfaces) {
    NavBoxCorners(s->gameObject(), s->center, s->size, c);
    AddBox(c, s->size.y <= 0, false, vertices, triangles, solid);
  }
  for (const NavObstacle* o : obstacles) {
    NavBoxCorners(o->gameObject(), o->center, o->size, c);
    AddBox(c, false, true, vertices, triangles, solid);
  }
}

void Navigation::Rebuild() {
  dirty_ = false;
  ++version_;
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<uint8_t> solid;
  GatherGeometry(vertices, triangles, solid);
  // Surfaces alone make ground; obstacles with nothing to stand on make no mesh at all.
  bool anyGround = false;
  for (uint8_t s : solid) anyGround = anyGround || !s;
  if (!anyGround) {
    mesh_.Clear();
    lastBuildMs_ = 0;
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  mesh_.Build(vertices, triangles, settings, solid);
  lastBuildMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Navigation::EndFrame() {
  // Build at the end of the frame the surfaces appeared in, so agents find it ready.
  if (dirty_) Rebuild();
}

void Navigation::SceneUnloading() {
  mesh_.Clear();
  ++version_;
  dirty_ = true;
}

}  // namespace cd
