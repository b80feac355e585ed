#pragma once
// A shared piece of geometry, built procedurally from a few settings. It is plain CPU data; the
// renderer uploads it when a window exists, so headless runs and tests can build meshes freely.
//
//   level data: {"type": "Mesh", "name": "Crate", "shape": "box", "size": [1,1,1]}
//               {"type": "Mesh", "name": "Road4", "shape": "road", "lanes": 4, "length": 40}
//               {"type": "Mesh", "name": "Sedan", "shape": "car", "style": "sedan"}
//
// A mesh is split into parts; a renderer gives each part its own material (its "materials" list,
// in the part order below). Shapes and their parts:
//   box, plane, cylinder, sphere, capsule   one part
//   car      body, glass, trim, headLights, tailLights   (style: hatchback sedan sports suv pickup)
//   wheel    tyre, rim                      (radius, size.x = tyre width; axle along X;
//                                           plainInside: a flat disc on the +X side)
//   bike     body, trim, seat, lights       (a motorbike frame without its two wheels)
//   building walls, roof, trim              (size; one window bay per texture repeat)
//   road     asphalt, markings, kerb        (lanes, laneWidth, length, sidewalk)
//   fence    posts, rails                   (length, height)
//   head, torso, arm, leg                   person pieces: skin hair, shirt trousers,
//                                           sleeve hand, trousers shoe (height = person height)
// Units are metres; every shape sits on its local origin as documented with its builder in
// MeshBuilder.h (boxes and spheres are centred, cars, buildings, fences stand on y = 0).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Fields.h"

namespace cd {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;         // metres (or window bays on buildings); the material's textureScale divides it
  float part = 0;  // index of the part the vertex belongs to (lets one draw carry many materials)
};

struct MeshPart {
  std::string name;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class MeshBuilder;

class Mesh : public Asset {
 public:
  static constexpr const char* kTypeName = "Mesh";

  // Settings --------------------------------------------------------------------------------
  std::string shape = "box";
  Vec3 size{1, 1, 1};           // box, plane (x, z), building, bike scale; wheel width in x
  float radius = 0.5f;          // cylinder, sphere, capsule, wheel
  float height = 1;             // cylinder, capsule; person height for the person pieces
  int32_t segments = 16;        // round shapes: sides around
  std::string style = "sedan";  // car body style; fence: "wood" or "rail"
  int32_t lanes = 2;            // road
  float laneWidth = 3.5f;       // road
  float length = 20;            // road and fence, along +Z
  float sidewalk = 0;           // road: kerb and pavement width on each side (0 for none)
  bool plainInside = false;     // wheel: its +X face a plain disc (a wheel whose inside is hidden)

  static void Declare(Fields<Mesh>& f) {
    f.Add("shape", &Mesh::shape);
    f.Add("size", &Mesh::size);
    f.Add("radius", &Mesh::radius);
    f.Add("height", &Mesh::height);
    f.Add("segments", &Mesh::segments);
    f.Add("style", &Mesh::style);
    f.Add("lanes", &Mesh::lanes);
    f.Add("laneWidth", &Mesh::laneWidth);
    f.Add("length", &Mesh::length);
    f.Add("sidewalk", &Mesh::sidewalk);
    f.Add("plainInside", &Mesh::plainInside);
  }

  /// Builds the geometry from the settings. An unknown shape or style logs one error line naming
  /// the mesh and builds a unit box instead, so a broken level still shows something. Returns
  /// false in that case. Call again after changing settings.
  bool Prepare();

  // Geometry (filled by Prepare) ------------------------------------------------------------
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles; front faces wind clockwise as seen on screen
  std::vector<MeshPart> parts;
  Vec3 boundsMin{0}, boundsMax{0};
  /// Unique per mesh and per build: the renderer re-uploads when it changes.
  uint64_t revision = 0;

  size_t TriangleCount() const { return indices.size() / 3; }
  /// A plainer mesh that casts the same shadow into a shadow map whose texels are `texel` metres
  /// across: round shapes with only as many sides as keep their outline within half a texel, and
  /// a person's pieces (a few texels at most) as their boxes. nullptr where this mesh is as plain
  /// as that already (boxes, buildings, roads, cars, round shapes with few sides). Every face of
  /// it is closed, so faces turned away from the light can be skipped.
  std::shared_ptr<Mesh> MakeShadowStandIn(float texel) const;
  /// The part with this name, or -1.
  int PartIndex(const std::string& partName) const;

  /// A mesh made in code: set the settings in `setup` and it is prepared.
  template <class F>
  static std::shared_ptr<Mesh> Make(F&& setup) {
    auto m = std::make_shared<Mesh>();
    setup(*m);
    m->Prepare();
    return m;
  }
  static std::shared_ptr<Mesh> Box(Vec3 size);

 private:
  /// Writes the shape its settings describe; false (after one error line) for unknown ones.
  bool Build(MeshBuilder& b) const;
};

}  // namespace cd
