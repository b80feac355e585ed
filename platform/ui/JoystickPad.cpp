#include "platform/ui/JoystickPad.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/input/Joystick.h"

namespace cd {

void JoystickPad::Declare(Fields<JoystickPad>& f) {
  f.Add("baseColour", &JoystickPad::baseColour);
  f.Add("rimColour", &JoystickPad::rimColour);
  f.Add("handleColour", &JoystickPad::handleColour);
  f.Add("handleSize", &JoystickPad::handleSize);
}

Joystick* JoystickPad::Target() const {
  return gameObject().GetComponent<Joystick>();
}

float JoystickPad::Radius() const {
  return std::max(1.f, 0.5f * std::min(screenRect.Size().x, screenRect.Size().y));
}

void JoystickPad::PointerMove(Vec2 px) {
  Vec2 d = (px - screenRect.Centre()) / Radius();
  if (glm::length(d) > 1) d = glm::normalize(d);
  handle = d;
  // The joystick's y goes up, the screen's down.
  if (Joystick* j = Target()) j->SetTouch({d.x, -d.y});
}

void JoystickPad::PointerCancel() {
  handle = {0, 0};
  if (Joystick* j = Target()) j->Release();
}

void JoystickPad::OnDeactivate() {
  PointerCancel();
}

void JoystickPad::Draw(UiPainter& p) {
  const Vec2 c = screenRect.Centre();
  const float r = Radius();
  const Rect base{c - Vec2(r), c + Vec2(r)};
  p.Fill(base, baseColour, UiShape::Circle, 0);
  p.Stroke(base, rimColour, UiShape::Circle, 0, std::max(2.f, r * 0.04f));
  const float hr = r * std::clamp(handleSize, 0.1f, 1.f) * 0.5f;
  // Keys or a gamepad moving the joystick show on the handle too, as if a finger held it.
  Vec2 shown = handle;
  if (const Joystick* j = Target(); j && !j->IsHeld())
    shown = {j->inputVector.x, -j->inputVector.y};
  // The handle stays inside the rim.
  const Vec2 at = c + shown * (r - hr);
  p.Fill({at - Vec2(hr) + Vec2(0, hr * 0.12f), at + Vec2(hr) + Vec2(0, hr * 0.12f)},
         {0, 0, 0, 0.3f}, UiShape::Circle, 0);
  p.Fill({at - Vec2(hr), at + Vec2(hr)}, handleColour, UiShape::Circle, 0);
}

CD_REGISTER(JoystickPad);

}  // namespace cd
