/*
 * Builds cars, motorbikes and people as child objects, each with a MeshRenderer. A builder takes
 * its meshes from a shared store, fills empty material slots with defaults, and places the parts
 * at offsets from the parent's origin. Meshes and default materials are created on first use and
 * then kept in statics, so models share them, and changing one changes each model that uses it.
 */
#include "platform/render/Models.h"

#include <map>
#include <string>

#include "platform/render/MeshRenderer.h"

namespace cd {

namespace KitMaterials {
namespace {
std::shared_ptr<Material> Make(Color c, float gloss, Color emissive = {0, 0, 0, 1},
                               float metallic = 0) {
  auto m = Material::Make(c, "none", gloss, emissive);
  m->metallic = metallic;
  return m;
}
}  // namespace
// Variadic because the preprocessor splits a braced colour at its commas; __VA_ARGS__ puts the
// pieces back together. The local static makes the material on the first call and returns the same
// one afterwards.
#define CD_KIT_MATERIAL(Name, ...)                                \
  std::shared_ptr<Material> Name() {                              \
    static const std::shared_ptr<Material> m = Make(__VA_ARGS__); \
    return m;                                                     \
  }
CD_KIT_MATERIAL(Paint, {0.62f, 0.06f, 0.05f, 1}, 0.75f)
CD_KIT_MATERIAL(Glass, {0.1f, 0.13f, 0.17f, 1}, 0.95f, {0, 0, 0, 1}, 0.5f)
CD_KIT_MATERIAL(Trim, {0.045f, 0.045f, 0.05f, 1}, 0.25f)
CD_KIT_MATERIAL(HeadLight, {1.0f, 0.97f, 0.85f, 1}, 0.9f, {0.45f, 0.43f, 0.36f, 1})
CD_KIT_MATERIAL(TailLight, {0.55f, 0.02f, 0.02f, 1}, 0.8f, {0.35f, 0.0f, 0.0f, 1})
CD_KIT_MATERIAL(Tyre, {0.035f, 0.035f, 0.035f, 1}, 0.1f)
CD_KIT_MATERIAL(Rim, {0.7f, 0.71f, 0.73f, 1}, 0.7f, {0, 0, 0, 1}, 0.85f)
CD_KIT_MATERIAL(Skin, {0.74f, 0.5f, 0.36f, 1}, 0.2f)
CD_KIT_MATERIAL(Hair, {0.09f, 0.06f, 0.04f, 1}, 0.3f)
CD_KIT_MATERIAL(Shirt, {0.12f, 0.32f, 0.62f, 1}, 0.1f)
CD_KIT_MATERIAL(Trousers, {0.1f, 0.11f, 0.16f, 1}, 0.1f)
CD_KIT_MATERIAL(Shoes, {0.05f, 0.04f, 0.035f, 1}, 0.3f)
#undef CD_KIT_MATERIAL
}  // namespace KitMaterials

namespace {

// Kit meshes are plain CPU data shared by every model of the same kind.
std::shared_ptr<Mesh> KitMesh(const std::string& key, void (*build)(Mesh&, const std::string&)) {
  // The map holds a reference to each mesh, so a mesh stays loaded after the last model using it
  // is gone.
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  // A new key gets a null entry, and since m is a reference, the assignment below fills the map
  // itself.
  auto& m = cache[key];
  if (!m) {
    m = std::make_shared<Mesh>();
    m->name = key;
    // build is a plain function pointer, so the lambdas passed in cannot capture anything.
    // Whatever they need, such as a style or a size, has to be read back out of the key.
    build(*m, key);
  }
  return m;
}

std::shared_ptr<Mesh> CarMesh(CarStyle s) {
  // Indexed by the enum value, so the order must match CarStyle.
  static const char* kNames[] = {"hatchback", "sedan", "sports", "suv", "pickup"};
  return KitMesh(std::string("car.") + kNames[int(s)], [](Mesh& m, const std::string& key) {
    m.shape = "car";
    // Drops the four characters of "car.", leaving for example "sedan".
    m.style = key.substr(4);
    m.Prepare();
  });
}

std::shared_ptr<Mesh> WheelMesh(float radius, float width) {
  // Sizes are cut to whole thousandths: radius 0.32 and width 0.13 give "wheel.320.130". Wheels
  // that differ by less than that can share a mesh, which is built from the rounded numbers.
  const std::string key =
      "wheel." + std::to_string(int(radius * 1000)) + "." + std::to_string(int(width * 1000));
  return KitMesh(key, [](Mesh& m, const std::string& k) {
    // In "wheel.320.130" the dots are at 5 and 9, so the radius is read from "320" and the width
    // from "130".
    const size_t a = k.find('.'), b = k.find('.', a + 1);
    m.shape = "wheel";
    m.radius = float(std::stoi(k.substr(a + 1, b - a - 1))) / 1000;
    m.size.x = float(std::stoi(k.substr(b + 1))) / 1000;
    m.segments = 14;
    m.Prepare();
  });
}

std::shared_ptr<Mesh> PieceMesh(const std::string& shape, float height) {
  return KitMesh(shape + "." + std::to_string(int(height * 1000)),
                 [](Mesh& m, const std::string& k) {
                   // Splits at the first dot, so a shape name must not contain one: "torso.1750"
                   // gives "torso" and 1.75.
                   const size_t dot = k.find('.');
                   m.shape = k.substr(0, dot);
                   m.height = float(std::stoi(k.substr(dot + 1))) / 1000;
                   m.Prepare();
                 });
}

GameObject* Part(Engine& e, GameObject* parent, const char* name, Vec3 at,
                 std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats,
                 bool shadows) {
  GameObject* o = e.CreateObject(name, parent);
  o->SetLocalPosition(at);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  // The first material also serves mesh parts beyond the end of the list. It must be read before
  // the list is moved from on the next line.
  r->material = mats.empty() ? nullptr : mats.front();
  r->materials = std::move(mats);
  r->castShadows = shadows;
  return o;
}

// Takes the default as a function, so a default material is not created until a slot is really
// empty.
template <class P>
std::shared_ptr<Material> Or(const std::shared_ptr<Material>& m, P fallback) {
  return m ? m : fallback();
}

}  // namespace

CarModel BuildCarModel(Engine& engine, GameObject* parent, const CarModelDesc& d) {
  namespace K = KitMaterials;
  CarModel car;
  car.dims = CarStyleDims(d.style);
  // The materials follow the order of the mesh's parts; swapping two here would put glass on the
  // trim, for instance.
  car.body = Part(engine, parent, "body", Vec3(0), CarMesh(d.style),
                  {Or(d.body, K::Paint), Or(d.glass, K::Glass), Or(d.trim, K::Trim),
                   Or(d.headLights, K::HeadLight), Or(d.tailLights, K::TailLight)},
                  d.castShadows);
  static const char* kWheelNames[] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
  const auto wheel = WheelMesh(car.dims.wheelRadius, car.dims.wheelWidth);
  for (int i = 0; i < 4; ++i) {
    // Even i is left (-x) and i below 2 is front (+z), matching kWheelNames: i = 2 gives the rear
    // left wheel, and a track of 1.5 puts it at x = -0.75.
    const float x = (i % 2 == 0 ? -1.0f : 1.0f) * car.dims.track / 2;
    const float z = (i < 2 ? 1.0f : -1.0f) * car.dims.wheelbase / 2;
    // The wheel mesh is centred on its axle, so raising it by its radius rests it on y = 0.
    car.wheels[i] = Part(engine, parent, kWheelNames[i], Vec3(x, car.dims.wheelRadius, z), wheel,
                         {Or(d.tyre, K::Tyre), Or(d.rim, K::Rim)}, d.castShadows);
  }
  return car;
}

BikeModel BuildBikeModel(Engine& engine, GameObject* parent, const BikeModelDesc& d) {
  namespace K = KitMaterials;
  BikeModel bike;
  // The frame has no size or style to vary, so one static mesh built on the first call does
  // without a key.
  static const std::shared_ptr<Mesh> frame = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "bike";
    m->shape = "bike";
    m->Prepare();
    return m;
  }();
  bike.frame = Part(
      engine, parent, "frame", Vec3(0), frame,
      {Or(d.body, K::Paint), Or(d.trim, K::Trim), Or(d.seat, K::Tyre), Or(d.lights, K::HeadLight)},
      d.castShadows);
  // Must agree with the radius and the wheel positions that the frame is modelled around.
  const auto wheel = WheelMesh(0.32f, 0.13f);
  bike.frontWheel = Part(engine, parent, "wheelFront", Vec3(0, 0.32f, 0.7f), wheel,
                         {Or(d.tyre, K::Tyre), Or(d.rim, K::Rim)}, d.castShadows);
  bike.rearWheel = Part(engine, parent, "wheelRear", Vec3(0, 0.32f, -0.7f), wheel,
                        {Or(d.tyre, K::Tyre), Or(d.rim, K::Rim)}, d.castShadows);
  return bike;
}

CharacterModel BuildCharacterModel(Engine& engine, GameObject* parent,
                                   const CharacterModelDesc& d) {
  namespace K = KitMaterials;
  CharacterModel c;
  // A height of 0.3 or less falls back to 1.75. The joint offsets below are for a person of 1.75
  // and scale by s: a height of 2.1 gives s = 1.2 and puts the torso at y = 1.08.
  const float h = d.height > 0.3f ? d.height : 1.75f, s = h / 1.75f;
  const auto skin = Or(d.skin, K::Skin), shirt = Or(d.shirt, K::Shirt),
             trousers = Or(d.trousers, K::Trousers);
  c.torso = Part(engine, parent, "torso", Vec3(0, 0.9f * s, 0), PieceMesh("torso", h),
                 {shirt, trousers}, d.castShadows);
  c.head = Part(engine, parent, "head", Vec3(0, 1.43f * s, 0), PieceMesh("head", h),
                {skin, Or(d.hair, K::Hair)}, d.castShadows);
  // The left side is -x, as with the car's wheels. Both sides use the same arm and leg meshes,
  // unmirrored, and the offsets are the shoulder and hip joints the limbs turn about.
  for (float side : {-1.0f, 1.0f}) {
    GameObject* arm = Part(engine, parent, side < 0 ? "leftArm" : "rightArm",
                           Vec3(side * 0.24f * s, 1.38f * s, 0), PieceMesh("arm", h), {shirt, skin},
                           d.castShadows);
    GameObject* leg = Part(engine, parent, side < 0 ? "leftLeg" : "rightLeg",
                           Vec3(side * 0.09f * s, 0.87f * s, 0), PieceMesh("leg", h),
                           {trousers, Or(d.shoes, K::Shoes)}, d.castShadows);
    (side < 0 ? c.leftArm : c.rightArm) = arm;
    (side < 0 ? c.leftLeg : c.rightLeg) = leg;
  }
  return c;
}

}  // namespace cd
