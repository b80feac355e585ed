#include "platform/input/Joystick.h"

#include <cmath>

#include "platform/input/Input.h"

namespace cd {

void Joystick::SetTouch(Vec2 normalised) {
  if (!std::isfinite(normalised.x) || !std::isfinite(normalised.y)) normalised = Vec2(0);
  held_ = true;
  const float length = glm::length(normalised);
  if (length <= deadZone || length <= 0) {
    inputVector = Vec2(0);
  } else {
    // Rescaled past the dead zone, so the input grows from 0 instead of jumping to deadZone.
    const float reach = std::min(length, 1.0f);
    const float scaled = deadZone < 1 ? (reach - deadZone) / (1 - deadZone) : 0;
    inputVector = normalised / length * scaled;
  }
  Feed();
}

void Joystick::Release() {
  held_ = false;
  inputVector = Vec2(0);
  Feed();
}

void Joystick::Feed() {
  Input& input = Input::Of(engine());
  if (!axisX.empty()) input.SetAxis(axisX, inputVector.x, InputSource::Screen);
  if (!axisY.empty()) input.SetAxis(axisY, inputVector.y, InputSource::Screen);
}

void Joystick::OnFrameTick() {
  Feed();
}

// A joystick hidden under a finger must not leave its axes held.
void Joystick::OnDeactivate() {
  Release();
}

CD_REGISTER(Joystick);

}  // namespace cd
