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

void Joystick::FollowDevices() {
  if (held_ || (deviceAxisX.empty() && deviceAxisY.empty())) return;
  const Input& input = Input::Of(engine());
  // An axis this joystick feeds itself is read without the on-screen part, or it would hold its
  // own last value for ever.
  auto read = [&](const std::string& device, const std::string& fed) {
    if (device.empty()) return 0.0f;
    return device == fed ? input.DeviceAxis(device) : input.Axis(device);
  };
  Vec2 v{read(deviceAxisX, axisX), read(deviceAxisY, axisY)};
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = Vec2(0);
  const float length = glm::length(v);
  inputVector = length > 1 ? v / length : v;
}

void Joystick::OnFrameTick() {
  FollowDevices();
  Feed();
}

// A joystick hidden under a finger must not leave its axes held.
void Joystick::OnDeactivate() {
  Release();
}

CD_REGISTER(Joystick);

}  // namespace cd
