#pragma once
// Draws a cd::Joystick (input module) on screen and hands it the finger: put a JoystickPad next
// to the Joystick, on an object with a UiRect. The base fills the rect's inscribed circle; the
// handle follows the finger and stops at the rim. The finger that went down on the pad keeps it
// until it lifts, however far it slides off (a thumb drifts while it walks); other fingers work
// the other controls meanwhile.
#include "platform/ui/UiElement.h"

namespace cd {

class Joystick;

class JoystickPad : public UiElement {
  CD_COMPONENT(JoystickPad)
 public:
  static void Declare(Fields<JoystickPad>& f);

  /// The Joystick this pad feeds: the one on the same object, or nullptr.
  Joystick* Target() const;

  void OnDeactivate() override;
  void Draw(UiPainter& p) override;
  bool TakesPointer() const override { return true; }
  void PointerDown(Vec2 px) override { PointerMove(px); }
  void PointerMove(Vec2 px) override;
  void PointerUp(Vec2, bool) override { PointerCancel(); }
  void PointerCancel() override;

  // Settings --------------------------------------------------------------------------------
  Color baseColour{0, 0, 0, 0.35f};
  Color rimColour{1, 1, 1, 0.45f};
  Color handleColour{0.95f, 0.95f, 0.97f, 0.9f};
  float handleSize = 0.42f;  // handle diameter as a part of the base's

  // Working ---------------------------------------------------------------------------------
  Vec2 handle{0, 0};  // where the handle is drawn: offset / radius, +y down, at most 1 long

 private:
  float Radius() const;
};

}  // namespace cd
