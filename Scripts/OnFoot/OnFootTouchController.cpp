#include "Scripts/OnFoot/OnFootTouchController.h"

#include "platform/audio/AudioSource.h"
#include "platform/character/WalkingCharacter.h"
#include "platform/input/Joystick.h"

CD_REGISTER(OnFootTouchController);

void OnFootTouchController::Declare(cd::Fields<OnFootTouchController>& f) {
  f.Add("mouseJoystick", &OnFootTouchController::mouseJoystick)
      .Add("moveJoystick", &OnFootTouchController::moveJoystick)
      .Add("InsideCar", &OnFootTouchController::InsideCar)
      .Add("InsideCarCheck", &OnFootTouchController::InsideCarCheck);
}

void OnFootTouchController::OnActivate() {
  // The walking character moves and turns by what this controller publishes. Bound only in a
  // scene that has the controller, so scenes without one keep their keyboard and pad input.
  cd::WalkingCharacter::inputBindings.move = &move;
  cd::WalkingCharacter::inputBindings.look = &mouse;
}

void OnFootTouchController::OnDestroy() {
  if (cd::WalkingCharacter::inputBindings.move == &move) cd::WalkingCharacter::inputBindings = {};
}

void OnFootTouchController::OnFrameTick() {
  mouse = cd::Vec2(0);
  if (cd::Joystick* look = mouseJoystick.get()) {
    look->inputVector.y = 0;
    mouse = {look->inputVector.x, 0};
  }
  MobileInputX = mouse.x;
  MobileInputY = mouse.y;
  move = moveJoystick ? moveJoystick->inputVector : cd::Vec2(0);

  if (cd::AudioSource* sound = InsideCar.get()) {
    if (InsideCarCheck && InsideCarCheck->ActiveInScene()) {
      if (!sound->IsPlaying()) sound->Play();
    } else {
      sound->Pause();
    }
  }
}
