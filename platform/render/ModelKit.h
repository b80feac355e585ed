#pragma once
// Builds a composed model (car, motorbike or person) under its object when it activates, so that
// level files can place one with a few settings instead of a tree of parts:
//
//   {"name": "PlayerCar", "components": {"ModelKit": {"kind": "car", "style": "sports",
//                                         "materials": ["RedPaint"]}, ...}}
//
// "materials" fill the model's slots in order, empty ones keep the kit's defaults:
//   car     body, glass, trim, headLights, tailLights, tyre, rim
//   bike    body, trim, seat, lights, tyre, rim
//   person  skin, hair, shirt, trousers, shoes
// Put it before the components that look up the model's parts in their activation (a vehicle
// looking for "wheelFL"): components activate in the order they were added.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace cd {

class ModelKit : public Component {
  CD_COMPONENT(ModelKit)

  std::string kind = "car";     // car, bike, person
  std::string style = "sedan";  // car body style
  float height = 1.75f;         // person height, metres
  std::vector<std::shared_ptr<Material>> materials;
  bool castShadows = true;

  static void Declare(Fields<ModelKit>& f) {
    f.Add("kind", &ModelKit::kind);
    f.Add("style", &ModelKit::style);
    f.Add("height", &ModelKit::height);
    f.Add("materials", &ModelKit::materials);
    f.Add("castShadows", &ModelKit::castShadows);
  }

  /// Builds the parts unless they are there already (a copy of a built model). An unknown kind or
  /// style is reported with the object's path; an unknown style builds a sedan.
  void OnActivate() override;
};

}  // namespace cd
