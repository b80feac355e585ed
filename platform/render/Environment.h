#pragma once
// The sky and the fog of a scene: a gradient sky with a sun, and distance fog that fades the
// world into the horizon colour. The first live one counts.
#include "platform/core/Component.h"

namespace cd {

class Environment : public Component {
  CD_COMPONENT(Environment)

  Color skyTop{0.22f, 0.42f, 0.78f, 1};
  Color skyHorizon{0.68f, 0.80f, 0.92f, 1};
  Color groundColour{0.32f, 0.30f, 0.26f, 1};  // the light bounced up from below
  bool fog = true;
  Color fogColour{0.70f, 0.79f, 0.88f, 1};
  float fogStart = 60;  // metres from the camera where fog begins
  float fogEnd = 400;   // metres where it hides everything

  static void Declare(Fields<Environment>& f) {
    f.Add("skyTop", &Environment::skyTop);
    f.Add("skyHorizon", &Environment::skyHorizon);
    f.Add("groundColour", &Environment::groundColour);
    f.Add("fog", &Environment::fog);
    f.Add("fogColour", &Environment::fogColour);
    f.Add("fogStart", &Environment::fogStart);
    f.Add("fogEnd", &Environment::fogEnd);
  }
};

}  // namespace cd
