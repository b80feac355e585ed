#pragma once
// The sun: one directional light with soft shadows or none. Scripts switch "shadows" at run time
// (the graphics choice of the menu).
#include "platform/core/Component.h"

namespace cd {

enum class ShadowMode : int { None = 0, Soft = 1 };

class DirectionalLight : public Component {
  CD_COMPONENT(DirectionalLight)

  Vec3 direction{0.45f, -0.8f, 0.35f};  // the way the light travels (world, need not be unit)
  Color colour{1.0f, 0.95f, 0.86f, 1};
  float intensity = 1.3f;
  float ambient = 0.4f;  // strength of the sky and ground light in the shadows
  ShadowMode shadows = ShadowMode::Soft;
  float shadowDistance = 70;  // metres of the view that get shadows

  static void Declare(Fields<DirectionalLight>& f) {
    f.Add("direction", &DirectionalLight::direction);
    f.Add("colour", &DirectionalLight::colour);
    f.Add("intensity", &DirectionalLight::intensity);
    f.Add("ambient", &DirectionalLight::ambient);
    f.Enum("shadows", &DirectionalLight::shadows, {{"none", 0}, {"soft", 1}});
    f.Add("shadowDistance", &DirectionalLight::shadowDistance);
  }
};

}  // namespace cd
