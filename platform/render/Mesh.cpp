#include "platform/render/Mesh.h"

#include <algorithm>

#include "platform/core/AssetType.h"
#include "platform/core/Log.h"
#include "platform/render/MeshBuilder.h"

namespace cd {

CD_REGISTER_ASSET(Mesh);

namespace {
std::string Label(const Mesh& m) {
  return m.name.empty() ? std::string("(unnamed)") : m.name;
}
}  // namespace

bool Mesh::Prepare() {
  MeshBuilder b(*this);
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
  b.Finish();
  return ok;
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
