#pragma once
// The logic of an on-screen joystick (the UI draws it and reports the touch). While the handle is
// held `inputVector` is its offset from the centre, each component -1..1 and at most 1 long, with
// a dead zone around the centre; released it is 0. Each frame tick the vector feeds the input
// axes named in `axisX` and `axisY` (on-screen source), so scripts that extend a joystick may
// change `inputVector` in their own tick before that.
//
// On a desktop the keys and a gamepad stand in for the finger: while the handle is not held, the
// input follows the axes named in `deviceAxisX` and `deviceAxisY` (keyboard, gamepad, or what a
// test sets), so scripts that read the joystick see them as a drag.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cd {

class Joystick : public Component {
  CD_COMPONENT(Joystick)
 public:
  // Settings --------------------------------------------------------------------------------
  float deadZone = 0.1f;             // offsets shorter than this read 0; the rest is rescaled
  std::string axisX = "Horizontal";  // axis fed by the horizontal input; empty feeds none
  std::string axisY = "Vertical";
  std::string deviceAxisX;  // axis followed while not held; empty follows none
  std::string deviceAxisY;

  static void Declare(Fields<Joystick>& f) {
    f.Add("deadZone", &Joystick::deadZone);
    f.Add("axisX", &Joystick::axisX);
    f.Add("axisY", &Joystick::axisY);
    f.Add("deviceAxisX", &Joystick::deviceAxisX);
    f.Add("deviceAxisY", &Joystick::deviceAxisY);
  }

  // Working value ---------------------------------------------------------------------------
  Vec2 inputVector{0, 0};  // current input (horizontal, vertical); 0 when released

  /// The handle is held at `normalised`: its offset from the centre divided by the joystick's
  /// radius (+x right, +y up). Longer offsets are cut to length 1.
  void SetTouch(Vec2 normalised);
  /// The finger lifted: the input and the axes go back to 0 at once.
  void Release();
  bool IsHeld() const { return held_; }

  void OnFrameTick() override;
  void OnDeactivate() override;

 private:
  void Feed();
  void FollowDevices();
  bool held_ = false;
};

}  // namespace cd
