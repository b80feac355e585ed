#pragma once
// Composed models built as object trees, so that scripts can move their parts: a car turns its
// wheels, an animator poses a person's limbs. Each builder creates child objects with their
// MeshRenderers under `parent` and returns them. Materials left empty get the kit's defaults.
//
//   cd::CarModelDesc d;
//   d.style = cd::CarStyle::Sports;
//   d.body = cd::Material::Make({0.8f, 0.05f, 0.03f, 1}, "none", 0.8f);
//   cd::CarModel car = cd::BuildCarModel(engine, carRoot, d);
//   car.wheels[0]->SetLocalRotation(...);   // front left
#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"

namespace cd {

struct CarModelDesc {
  CarStyle style = CarStyle::Sedan;
  std::shared_ptr<Material> body;  // paint
  std::shared_ptr<Material> glass;
  std::shared_ptr<Material> trim;  // bumpers, grille, wheel arches
  std::shared_ptr<Material> headLights;
  std::shared_ptr<Material> tailLights;
  std::shared_ptr<Material> tyre;
  std::shared_ptr<Material> rim;
  bool castShadows = true;
};

struct CarModel {
  GameObject* body = nullptr;  // "body"
  GameObject* wheels[4] = {};  // "wheelFL", "wheelFR", "wheelRL", "wheelRR"
  CarDims dims{};              // where the wheels are, how big the body is
};

/// A car standing on y = 0 of `parent`, facing its +Z. Wheel objects sit at the wheel centres
/// with their axle along local X.
CarModel BuildCarModel(Engine& engine, GameObject* parent, const CarModelDesc& desc);

struct BikeModelDesc {
  std::shared_ptr<Material> body, trim, seat, lights, tyre, rim;
  bool castShadows = true;
};

struct BikeModel {
  GameObject* frame = nullptr;       // "frame"
  GameObject* frontWheel = nullptr;  // "wheelFront", at z = +0.7, radius 0.32
  GameObject* rearWheel = nullptr;   // "wheelRear", at z = -0.7
};

/// A motorbike standing on y = 0 of `parent`, facing +Z.
BikeModel BuildBikeModel(Engine& engine, GameObject* parent, const BikeModelDesc& desc);

struct CharacterModelDesc {
  float height = 1.75f;  // metres
  std::shared_ptr<Material> skin, hair, shirt, trousers, shoes;
  bool castShadows = true;
};

/// The limbs hang from their joints: rotating "leftArm" about its X swings it from the shoulder.
struct CharacterModel {
  GameObject* head = nullptr;
  GameObject* torso = nullptr;
  GameObject* leftArm = nullptr;
  GameObject* rightArm = nullptr;
  GameObject* leftLeg = nullptr;
  GameObject* rightLeg = nullptr;
};

/// A person standing on y = 0 of `parent`, facing +Z; children "head", "torso", "leftArm",
/// "rightArm", "leftLeg", "rightLeg".
CharacterModel BuildCharacterModel(Engine& engine, GameObject* parent,
                                   const CharacterModelDesc& desc);

/// The kit's default materials, shared by every model that leaves one empty.
namespace KitMaterials {
std::shared_ptr<Material> Paint();
std::shared_ptr<Material> Glass();
std::shared_ptr<Material> Trim();
std::shared_ptr<Material> HeadLight();
std::shared_ptr<Material> TailLight();
std::shared_ptr<Material> Tyre();
std::shared_ptr<Material> Rim();
std::shared_ptr<Material> Skin();
std::shared_ptr<Material> Hair();
std::shared_ptr<Material> Shirt();
std::shared_ptr<Material> Trousers();
std::shared_ptr<Material> Shoes();
}  // namespace KitMaterials

}  // namespace cd
