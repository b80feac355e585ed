#include "Scripts/OnFoot/OnFootTouchController.h"

#include "platform/audio/AudioSource.h"
#include "platform/character/WalkingCharacter.h"
#include "platform/core/Engine.h"
#include "platform/input/Joystick.h"

CD_REGISTER(OnFootTouchController);

namespace {

// What the walking character reads: the inputs this controller publishes.
cd::WalkingInputBindings& Published() {
  static cd::WalkingInputBindings bindings{&OnFootTouchController::move,
                                           &OnFootTouchController::mouse};
  return bindings;
}

}  // namespace

void OnFootTouchController::Declare(cd::Fields<OnFootTouchController>& f) {
  f.Add("mouseJoystick", &OnFootTouchController::mouseJoystick)
      .Add("moveJoystick", &OnFootTouchController::moveJoystick)
      .Add("InsideCar", &OnFootTouchController::InsideCar)
      .Add("InsideCarCheck", &OnFootTouchController::InsideCarCheck);
}

void OnFootTouchController::OnActivate() {
  // The walking character moves and turns by what this controller publishes. Bound only in a
  // scene that has the controller, so scenes without one keep their keyboard and pad input.
  engine().Provide(&Published());
}

void OnFootTouchController::OnDestroy() {
  if (engine().Get<cd::WalkingInputBindings>() == &Published())
    engine().Provide<cd::WalkingInputBindings>(nullptr);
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
