/*
 * Turns the component's settings into a model description on activation and passes it to the
 * builder for that kind, which creates the parts under this object. Materials go in by position,
 * and an unknown kind logs an error and builds nothing.
 */
#include "platform/render/ModelKit.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Models.h"

namespace cd {

CD_REGISTER(ModelKit);

void ModelKit::OnActivate() {
  GameObject& o = gameObject();
  // Past the end of the list this gives null, which the builders replace with a default: with one
  // material, slot(0) is the paint and slot(1) to slot(6) are null.
  auto slot = [&](size_t i) { return i < materials.size() ? materials[i] : nullptr; };
  if (kind == "car") {
    if (o.FindChild("body")) return;
    CarModelDesc d;
    if (!ParseCarStyle(style, d.style)) {
      Log::Error(o.Path() + ": ModelKit style \"" + style +
                 "\" is not a car style (hatchback, sedan, sports, suv, pickup); building a sedan");
      d.style = CarStyle::Sedan;
    }
    d.body = slot(0);
    d.glass = slot(1);
    d.trim = slot(2);
    d.headLights = slot(3);
    d.tailLights = slot(4);
    d.tyre = slot(5);
    d.rim = slot(6);
    d.castShadows = castShadows;
    BuildCarModel(engine(), &o, d);
  } else if (kind == "bike") {
    if (o.FindChild("frame")) return;
    // Filled by position, so the slot order has to follow the field order of BikeModelDesc.
    BikeModelDesc d{slot(0), slot(1), slot(2), slot(3), slot(4), slot(5), castShadows};
    BuildBikeModel(engine(), &o, d);
  } else if (kind == "person") {
    if (o.FindChild("torso")) return;
    CharacterModelDesc d{height, slot(0), slot(1), slot(2), slot(3), slot(4), castShadows};
    BuildCharacterModel(engine(), &o, d);
  } else {
    Log::Error(o.Path() + ": ModelKit kind \"" + kind + "\" is not car, bike or person");
  }
}

}  // namespace cd
