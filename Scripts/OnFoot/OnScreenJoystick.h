#pragma once
// The game's part of an on-screen joystick: it publishes its input and starts and stops the
// walking animation and footsteps.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class OnScreenJoystick : public cd::Component {
  CD_COMPONENT(OnScreenJoystick)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(float, MobileInputX);  // input of the joystick that ticked last in the frame
  CD_STATE(float, MobileInputY);
};
