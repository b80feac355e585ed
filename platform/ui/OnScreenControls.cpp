/*
 * Turns touches on on-screen buttons and a draggable wheel into named axis values, and shows one
 * of the two steering groups. A button press or release recomputes its axis from the buttons held
 * on it, while a wheel drag accumulates degrees and publishes them as a fraction of full lock.
 * Both write through the UiSystem found from the engine, and skip the write when there is none.
 * Once let go, the wheel depends on the frame tick to bring its angle and axis back to zero.
 */
#include "platform/ui/OnScreenControls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace cd {

namespace {

// Every held button of an axis counts, so letting go of one does not cancel another still held.
void PublishAxis(Engine& engine, const std::string& axis) {
  if (axis.empty()) return;
  std::vector<OnScreenAxisButton*> buttons;
  engine.FindComponents(buttons);
  // Summed afresh each time, so no running total can drift: -1 and +1 held together give 0, and
  // letting go of the -1 leaves 1.
  float sum = 0;
  for (OnScreenAxisButton* b : buttons)
    if (b->axis == axis && b->IsHeld()) sum += b->value;
  if (UiSystem* ui = UiSystem::Of(engine)) ui->SetAxis(axis, sum);
}

// Brings a difference of two angles to the shorter way round: from 179 to -179 degrees the raw
// difference is -358, which becomes 2.
float WrapDegrees(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

constexpr float kDegrees = 57.2957795f;

}  // namespace

// OnScreenAxisButton ------------------------------------------------------------------------

void OnScreenAxisButton::Declare(Fields<OnScreenAxisButton>& f) {
  DeclareButton(f);
  f.Add("axis", &OnScreenAxisButton::axis);
  f.Add("value", &OnScreenAxisButton::value);
}

void OnScreenAxisButton::Press() {
  if (!interactable || held_) return;
  // The base call comes first because PublishAxis counts only buttons that report themselves held.
  Button::Press();
  PublishAxis(engine(), axis);
}

void OnScreenAxisButton::Release(bool over) {
  if (!held_) return;
  Button::Release(over);
  // Cleared even when the button was made unusable while held: an axis must never stick.
  PublishAxis(engine(), axis);
}

void OnScreenAxisButton::PointerMove(Vec2 px) {
  if (held_ && !screenRect.Contains(px)) Release(false);
}

void OnScreenAxisButton::Draw(UiPainter& p) {
  DrawPlate(p, held_);
}

// OnScreenSteeringWheel ---------------------------------------------------------------------

void OnScreenSteeringWheel::Declare(Fields<OnScreenSteeringWheel>& f) {
  f.Add("axis", &OnScreenSteeringWheel::axis);
  f.Add("maxAngle", &OnScreenSteeringWheel::maxAngle);
  f.Add("returnSpeed", &OnScreenSteeringWheel::returnSpeed);
  f.Add("colour", &OnScreenSteeringWheel::colour);
  f.Add("rimColour", &OnScreenSteeringWheel::rimColour);
}

float OnScreenSteeringWheel::Value() const {
  // Without a positive full lock there is no ratio to form, so the wheel reads as centred.
  if (maxAngle <= 0) return 0;
  return std::clamp(angle / maxAngle, -1.f, 1.f);
}

void OnScreenSteeringWheel::Publish() {
  if (UiSystem* ui = UiSystem::Of(engine())) ui->SetAxis(axis, Value());
}

void OnScreenSteeringWheel::PointerDown(Vec2 px) {
  const Vec2 d = px - screenRect.Centre();
  // Only the starting direction is stored, so the wheel does not jump to the finger and a wheel
  // still springing back is caught at its current angle.
  lastPointerAngle_ = std::atan2(d.y, d.x) * kDegrees;
  held = true;
}

void OnScreenSteeringWheel::PointerMove(Vec2 px) {
  if (!held) return;
  const Vec2 d = px - screenRect.Centre();
  // Right at the hub the angle jumps about; wait for the finger to leave it.
  if (glm::length(d) < 0.12f * std::min(screenRect.Size().x, screenRect.Size().y)) return;
  const float a = std::atan2(d.y, d.x) * kDegrees;
  const float limit = std::max(0.f, maxAngle);
  // The pointer angle is stored below even at the stop, so turning back acts at once: at 180,
  // dragging 30 further and then 10 back gives 170.
  angle = std::clamp(angle + WrapDegrees(a - lastPointerAngle_), -limit, limit);
  lastPointerAngle_ = a;
  Publish();
}

void OnScreenSteeringWheel::PointerUp(Vec2, bool) {
  held = false;
}

void OnScreenSteeringWheel::PointerCancel() {
  held = false;
}

void OnScreenSteeringWheel::OnDeactivate() {
  held = false;
  // The tick skips an angle of 0, so the zero has to be published here.
  angle = 0;
  Publish();
}

void OnScreenSteeringWheel::OnFrameTick() {
  if (held || angle == 0) return;
  // Real time: the wheel springs back in the pause menu too, as a wheel in the hand would.
  const float step = returnSpeed * float(time().realStep);
  // Stopping at exactly 0 prevents overshoot and ends the ticking: at 540 degrees per second a
  // 1/60 s frame takes 9, so 5 goes to 0.
  angle = angle > 0 ? std::max(0.f, angle - step) : std::min(0.f, angle + step);
  Publish();
}

void OnScreenSteeringWheel::Draw(UiPainter& p) {
  const Vec2 c = screenRect.Centre();
  const float r = 0.5f * std::min(screenRect.Size().x, screenRect.Size().y);
  const Rect disc{c - Vec2(r), c + Vec2(r)};
  p.Fill(disc, colour, UiShape::Circle, 0);
  // The rim's inner edge lies at 0.9 - 0.16 / 2 = 0.82 of the radius, where the spokes end.
  p.Stroke({c - Vec2(r * 0.9f), c + Vec2(r * 0.9f)}, rimColour, UiShape::Circle, 0, r * 0.16f);
  const float t = angle / kDegrees;
  const Vec2 right(std::cos(t), std::sin(t));
  const Vec2 down(-std::sin(t), std::cos(t));
  const float spoke = r * 0.12f;
  p.Line(c - right * r * 0.82f, c + right * r * 0.82f, rimColour, spoke);
  p.Line(c, c + down * r * 0.82f, rimColour, spoke);
  const Rect hub{c - Vec2(r * 0.24f), c + Vec2(r * 0.24f)};
  p.Fill(hub, rimColour, UiShape::Circle, 0);
  // The top mark shows how far the wheel is turned.
  const Vec2 top = c - down * r * 0.9f;
  p.Fill({top - Vec2(r * 0.1f), top + Vec2(r * 0.1f)}, {0.95f, 0.3f, 0.2f, 1}, UiShape::Circle, 0);
}

// SteeringControlSwitch ---------------------------------------------------------------------

void SteeringControlSwitch::Declare(Fields<SteeringControlSwitch>& f) {
  f.Add("buttons", &SteeringControlSwitch::buttons);
  f.Add("wheel", &SteeringControlSwitch::wheel);
  f.Add("controlType", &SteeringControlSwitch::controlType);
}

void SteeringControlSwitch::Apply() {
  const ControlTypeSource& source = engine().Service<ControlTypeSource>();
  const int type = source.read ? source.read() : controlType;
  // Any type other than 1 shows the buttons, so an unexpected value still leaves a way to steer.
  if (GameObject* b = buttons.get()) b->SetActive(type != 1);
  if (GameObject* w = wheel.get()) w->SetActive(type == 1);
}

CD_REGISTER(OnScreenAxisButton);
CD_REGISTER(OnScreenSteeringWheel);
CD_REGISTER(SteeringControlSwitch);

}  // namespace cd
