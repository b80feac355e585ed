#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "platform/core/AssetType.h"
#include "platform/core/Log.h"
#include "platform/render/MeshBuilder.h"

namespace cd {

CD_REGISTER_ASSET(Mesh);

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

std::string Label(const Mesh& m) {
  return m.name.empty() ? std::string("(unnamed)") : m.name;
}

// The fewest sides (at least 4) whose polygon strays from a circle of radius r by at most `error`.
int SidesWithin(float r, float error) {
  if (!(r > error)) return 4;                       // also a radius that is not a number
  // The middle of a side spanning this angle lies r * (1 - cos(step / 2)) inside the circle, and
  // setting that equal to `error` gives the formula. For r = 0.5 and error = 0.05, acos(0.9) is
  // 0.451, the step 0.902, and 2 pi / 0.902 = 6.97 rounds up to 7 sides.
  const float step = 2 * std::acos(1 - error / r);  // the angle a side may span
  return std::max(4, int(std::ceil(2 * kPi / step)));
}
}  // namespace

bool Mesh::Build(MeshBuilder& b) const {
  const int seg = std::clamp(int(segments), 3, 128);
  bool ok = true;
  if (shape == "box") {
    b.Box(size);
  } else if (shape == "plane") {
    b.Plane(size.x, size.z);
  } else if (shape == "cylinder") {
    b.Cylinder(radius, height, seg);
  } else if (shape == "sphere") {
    b.Sphere(radius, seg);
  } else if (shape == "capsule") {
    // The height includes both round ends, so anything under two radii becomes a sphere.
    b.Capsule(radius, std::max(height, 2 * radius), seg);
  } else if (shape == "car") {
    CarStyle s;
    if (!ParseCarStyle(style, s)) {
      Log::Error("mesh " + Label(*this) + ": unknown car style \"" + style +
                 "\" (expected hatchback, sedan, sports, suv or pickup); using sedan");
      s = CarStyle::Sedan;
      ok = false;
    }
    b.CarBody(s);
  } else if (shape == "wheel") {
    b.Wheel(radius, size.x, seg, plainInside);
  } else if (shape == "bike") {
    b.BikeFrame();
  } else if (shape == "building") {
    b.Building(glm::max(size, Vec3(1)));
  } else if (shape == "road") {
    b.Road(std::clamp(int(lanes), 1, 16), laneWidth, std::max(length, 0.1f), sidewalk);
  } else if (shape == "fence") {
    b.Fence(std::max(length, 0.1f), height, style);
  } else if (shape == "head") {
    b.PersonHead(height);
  } else if (shape == "torso") {
    b.PersonTorso(height);
  } else if (shape == "arm") {
    b.PersonArm(height);
  } else if (shape == "leg") {
    b.PersonLeg(height);
  } else {
    Log::Error("mesh " + Label(*this) + ": unknown shape \"" + shape +
               "\" (expected box, plane, cylinder, sphere, capsule, car, wheel, bike, building, "
               "road, fence, head, torso, arm or leg); drawing a box");
    b.Box(Vec3(1));
    ok = false;
  }
  return ok;
}

bool Mesh::Prepare() {
  MeshBuilder b(*this);
  const bool ok = Build(b);
  b.Finish();
  return ok;
}

std::shared_ptr<Mesh> Mesh::MakeShadowStandIn(float texel) const {
  if (!(texel > 0) || vertices.empty()) return nullptr;
  const bool person = shape == "head" || shape == "arm" || shape == "leg";  // the torso is flat
  const bool round = shape == "cylinder" || shape == "sphere" || shape == "capsule";
  if (!person && !round && shape != "wheel") return nullptr;
  // A person's round pieces are at most a head across and are built with 8 sides.
  const float widest = person ? 0.11f * height / 1.75f : radius;
  const int has = person ? 8 : std::clamp(int(segments), 3, 128);
  const int sides = SidesWithin(widest, texel / 2);
  // A wheel goes on even when its side count can't drop, because the drum still saves the rims,
  // hub and spokes.
  if (sides >= has && shape != "wheel") return nullptr;
  auto standIn = std::make_shared<Mesh>();
  standIn->name = name;
  standIn->shape = shape;
  MeshBuilder b(*standIn);
  b.BeginPart("shadow");
  // Has to be set before Build, since the round primitives read it while they emit their sides.
  b.maxSides = sides;
  if (shape == "wheel") {
    // A drum the wheel's size: the rims, hub and spokes are all inside its outline.
    b.transform = glm::rotate(Mat4(1), kPi / 2, Vec3(0, 0, 1));
    b.Cylinder(radius, size.x, std::clamp(int(segments), 3, 128));
  } else {
    Build(b);
  }
  b.Finish();
  return standIn;
}

int Mesh::PartIndex(const std::string& partName) const {
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].name == partName) return int(i);
  return -1;
}

std::shared_ptr<Mesh> Mesh::Box(Vec3 s) {
  return Make([&](Mesh& m) {
    m.shape = "box";
    m.size = s;
  });
}

}  // namespace cd
