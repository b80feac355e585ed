#pragma once
// Boxes that shape the navigation mesh. A NavSurface is ground people walk on (a street, a
// square, a pavement); a NavObstacle is a solid block they walk around (a building, a kiosk).
// Both are boxes centred on their object (plus `center`), turned and scaled with it. The mesh is
// rebuilt when one of them is switched on or off; after moving one call Navigation::Rebuild().
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cd {

class NavSurface : public Component {
  CD_COMPONENT(NavSurface)
 public:
  /// Box size in the object's own units. A height of 0 makes a flat walkable rectangle; with a
  /// height the top of the box is walked on and its sides block.
  Vec3 size{10, 0, 10};
  Vec3 center{0, 0, 0};

  static void Declare(Fields<NavSurface>& f) {
    f.Add("size", &NavSurface::size);
    f.Add("center", &NavSurface::center);
  }
  void OnActivate() override;
  void OnDeactivate() override;
  void OnReactivate() override;
};

class NavObstacle : public Component {
  CD_COMPONENT(NavObstacle)
 public:
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};

  static void Declare(Fields<NavObstacle>& f) {
    f.Add("size", &NavObstacle::size);
    f.Add("center", &NavObstacle::center);
  }
  void OnActivate() override;
  void OnDeactivate() override;
  void OnReactivate() override;
};

/// The 8 corners of a box in world space: bit 0 of the index picks +x, bit 1 +y, bit 2 +z.
void NavBoxCorners(const GameObject& object, Vec3 center, Vec3 size, Vec3 out[8]);

}  // namespace cd
