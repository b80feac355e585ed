#pragma once
// The game's part of an on-screen joystick, on the same object as the package's cd::Joystick: it
// publishes the joystick's input, and starts and stops the walking animation and the footsteps as
// the vertical input leaves and returns to 0.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

namespace cd {
class Animator;
class AudioSource;
class Joystick;
}  // namespace cd

class OnScreenJoystick : public cd::Component {
  CD_COMPONENT(OnScreenJoystick)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(float, MobileInputX);  // input of the joystick that ticked last in the frame
  CD_STATE(float, MobileInputY);

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::AudioSource> WalkingSound;  // footsteps
  cd::Ref<cd::Animator> anim;             // the walking character's animation
  float CharacterMoveValue = 0;           // "Forward" while walking

  /// The package's joystick beside this one (found at activation); nullptr if there is none.
  cd::Joystick* Stick() const;

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<OnScreenJoystick>& f);

 private:
  cd::Ref<cd::Joystick> stick_;
};
