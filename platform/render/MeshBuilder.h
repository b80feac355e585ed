#pragma once
// Writes procedural geometry into a Mesh: the primitives, and the kit the levels are built from
// (cars, wheels, a motorbike, people, buildings, roads, fences). Every function appends to the
// current part under the current transform, so models are composed of placed primitives.
//
//   MeshBuilder b(mesh);
//   b.BeginPart("body");
//   b.transform = glm::translate(Mat4(1), Vec3(0, 0.5f, 0));
//   b.Box(Vec3(1, 1, 2));
//   b.Finish();
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace cd {

enum class CarStyle { Hatchback, Sedan, Sports, Suv, Pickup };

/// Dimensions of a car style: where the wheels go, so that the model, the physics body and the
/// raycast wheels agree. Car-local: origin on the ground under the middle of the car.
struct CarDims {
  float length, width;
  float wheelRadius, wheelWidth;
  float wheelbase;                           // front axle at +wheelbase/2, rear at -wheelbase/2
  float track;                               // distance between the wheel centres across
  float sill, bumperY, noseY, beltY, roofY;  // heights
  float windscreenBase, windscreenTop, roofRear, rearWindowBase;  // z positions
  float tailY;
};
const CarDims& CarStyleDims(CarStyle style);
/// Parses "hatchback", "sedan", "sports", "suv", "pickup"; false for anything else.
bool ParseCarStyle(const std::string& name, CarStyle& out);

class MeshBuilder {
 public:
  explicit MeshBuilder(Mesh& target);

  /// Starts (or continues) the part with this name; later geometry goes into it.
  void BeginPart(const std::string& name);
  /// Applied to every point appended after it is set.
  Mat4 transform{1};
  /// When above 0, round shapes get at most this many sides, widened to keep the area of their
  /// cross-section (a plainer stand-in that covers as much as the round shape does).
  int maxSides = 0;

  // Primitives ------------------------------------------------------------------------------
  /// A flat triangle; its face points along cross(b - a, c - a).
  void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc);
  /// A triangle with its own vertex normals; wound to face the way the normals point.
  void SmoothTriangle(Vec3 a, Vec3 na, Vec2 ua, Vec3 b, Vec3 nb, Vec2 ub, Vec3 c, Vec3 nc, Vec2 uc);
  /// A flat quad a-b-c-d (either winding: it faces `outward`).
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Vec2 uvScale = {1, 1});
  /// Centred on the origin.
  void Box(Vec3 size);
  /// A box without its bottom face (things standing on the ground).
  void BoxNoBottom(Vec3 size);
  /// Along Y, centred; smooth sides, flat caps.
  void Cylinder(float radius, float height, int segments, bool caps = true);
  /// A cone frustum along Y from y = 0 (radius r0) to y = height (radius r1).
  void Frustum(float r0, float r1, float height, int segments, bool caps = true);
  void Sphere(float radius, int segments);
  /// Along Y, centred, total height including the round ends.
  void Capsule(float radius, float height, int segments);
  /// Facing +Y, centred, size x by z.
  void Plane(float sizeX, float sizeZ);
  /// A side profile in (z, y) extruded across x from -halfWidth to +halfWidth; `topInset` pulls
  /// the upper points inward (tumblehome), scaled by height between `insetFromY` and the top.
  /// `edgeParts[i]` names the part of the rim face from point i to i+1 (empty: current part).
  void Extrude(const std::vector<Vec2>& profile, float halfWidth, float topInset = 0,
               float insetFromY = 0, const std::vector<std::string>& edgeParts = {},
               const std::string& sideFacePart = "");

  // The kit ---------------------------------------------------------------------------------
  /// A car body of this style, with parts body, glass, trim, headLights, tailLights.
  void CarBody(CarStyle style);
  /// A wheel with its axle along X, centred: parts tyre and rim. The rim faces -X; +X gets the
  /// same face unless `plainInside`, where it is a flat tyre disc (the side that faces the car).
  void Wheel(float radius, float width, int segments, bool plainInside = false);
  /// A motorbike frame, seat, engine and lamps on y = 0 ground, wheels at z = ±0.7, r 0.32.
  void BikeFrame();
  /// Person pieces for a person `height` tall, each hanging from its joint at the origin (head
  /// from the neck, arms from the shoulder, legs from the hip); the torso stands on its hip.
  void PersonHead(float height);
  void PersonTorso(float height);
  void PersonArm(float height);
  void PersonLeg(float height);
  /// A building standing on y = 0: walls with window bays, a flat roof with a parapet.
  void Building(Vec3 size);
  /// A road along +Z from -length/2 to +length/2 on y = 0: asphalt, lane markings, kerbs.
  void Road(int lanes, float laneWidth, float length, float sidewalk);
  /// A fence along +Z from -length/2 to +length/2 standing on y = 0.
  void Fence(float length, float height, const std::string& style);

  /// Closes the parts, computes the bounds and bumps the mesh revision.
  void Finish();

 private:
  void Emit(Vec3 p, Vec3 n, Vec2 uv);
  Mesh& mesh_;
  std::string currentPart_;
  std::vector<std::vector<uint32_t>> partIndices_;
  std::vector<std::string> partNames_;
  int part_ = -1;
};

}  // namespace cd
