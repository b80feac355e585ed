#pragma once
// The game's part of the on-foot touch controller: it keeps the look joystick horizontal,
// publishes the look and move inputs (the walking character is bound to them), and keeps the
// in-car sound running while a marker object is active.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"
#include "platform/core/Math.h"

namespace cd {
class AudioSource;
class Joystick;
}  // namespace cd

class OnFootTouchController : public cd::Component {
  CD_COMPONENT(OnFootTouchController)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Vec2, mouse);      // look input: the look joystick's horizontal input, and 0
  CD_STATE(cd::Vec2, move);       // move input
  CD_STATE(float, MobileInputX);  // copy of the horizontal look input
  CD_STATE(float, MobileInputY);  // always 0

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::Joystick> mouseJoystick;  // the look joystick
  cd::Ref<cd::Joystick> moveJoystick;
  cd::Ref<cd::AudioSource> InsideCar;      // in-car sound
  cd::Ref<cd::GameObject> InsideCarCheck;  // while active, the in-car sound runs

  void OnActivate() override;
  void OnFrameTick() override;
  void OnDestroy() override;
  static void Declare(cd::Fields<OnFootTouchController>& f);
};
