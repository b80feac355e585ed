/*
 * Copies the input of the joystick found at activation into shared state on each tick, then drives
 * the footsteps and the walking animation from it. The sound's own playing state serves as the
 * walking flag, so sound and animation change together.
 */
#include "Scripts/OnFoot/OnScreenJoystick.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Joystick.h"

CD_REGISTER(OnScreenJoystick);

void OnScreenJoystick::Declare(cd::Fields<OnScreenJoystick>& f) {
  f.Add("WalkingSound", &OnScreenJoystick::WalkingSound)
      .Add("anim", &OnScreenJoystick::anim)
      .Add("CharacterMoveValue", &OnScreenJoystick::CharacterMoveValue);
}

cd::Joystick* OnScreenJoystick::Stick() const {
  return stick_.get();
}

void OnScreenJoystick::OnActivate() {
  stick_ = gameObject().GetComponent<cd::Joystick>();
  if (!stick_) cd::Log::Error("OnScreenJoystick on " + gameObject().Path() + " has no Joystick.");
}

void OnScreenJoystick::OnFrameTick() {
  const cd::Joystick* stick = stick_.get();
  if (!stick) return;
  const cd::Vec2 in = stick->inputVector;
  MobileInputX = in.x;
  MobileInputY = in.y;

  cd::AudioSource* steps = WalkingSound.get();
  // The input is already published by now, but without a footstep sound the animation is never set
  // either.
  if (!steps) return;
  // Only the vertical input walks: a purely sideways push starts nothing. The animation is set
  // when the footsteps start or stop, not on every tick.
  if (in.y != 0 && !steps->IsPlaying()) {
    // Footsteps that ended by themselves while the stick is still held start again here, and the
    // animation values are set once more.
    steps->Play();
    if (anim) {
      anim->SetFloat("Forward", CharacterMoveValue);
      anim->SetBool("RunNow", true);
    }
  } else if (in.y == 0 && steps->IsPlaying()) {
    // Reached only while the sound plays, so a resting stick does not reset the animation on every
    // tick.
    steps->Stop();
    if (anim) {
      anim->SetFloat("Forward", 0);
      anim->SetBool("RunNow", false);
    }
  }
}
