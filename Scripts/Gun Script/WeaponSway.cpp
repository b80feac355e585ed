/*
 * Each frame tick blends the object's local rotation part of the way toward a pose built afresh
 * from the current input, so the sway keeps no state beyond the rotation itself.
 */
#include "Scripts/Gun Script/WeaponSway.h"

#include <algorithm>

#include "Scripts/OnFoot/OnFootTouchController.h"
#include "Scripts/OnFoot/OnScreenJoystick.h"
#include "platform/core/Engine.h"

CD_REGISTER(WeaponSway);

void WeaponSway::Declare(cd::Fields<WeaponSway>& f) {
  f.Add("speed", &WeaponSway::speed)
      .Add("sensitivityMultiplier", &WeaponSway::sensitivityMultiplier);
}

void WeaponSway::OnFrameTick() {
  float x = sensitivityMultiplier * OnFootTouchController::MobileInputX;
  float y = sensitivityMultiplier * OnFootTouchController::MobileInputY;
  if (x == 0 && y == 0) {
    x = sensitivityMultiplier * OnScreenJoystick::MobileInputX;
    y = sensitivityMultiplier * OnScreenJoystick::MobileInputY;
  }
  // Vertical input is negated for the tilt about x, and horizontal input turns about y: a
  // multiplier of 2 with input (3, 1) gives 6 and -2 degrees.
  const cd::Quat pose = glm::angleAxis(glm::radians(-y), cd::Vec3(1, 0, 0)) *
                        glm::angleAxis(glm::radians(x), cd::Vec3(0, 1, 0));
  // A fraction past 1 would overshoot the pose; a long frame simply arrives.
  const float t = std::clamp(speed * float(time().gameStep), 0.0f, 1.0f);
  gameObject().SetLocalRotation(glm::slerp(gameObject().LocalRotation(), pose, t));
}
