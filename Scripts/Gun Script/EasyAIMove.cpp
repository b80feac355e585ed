/*
 * Moves the object by writing its position each frame tick, scaled by game time.
 */
#include "Scripts/Gun Script/EasyAIMove.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

CD_REGISTER(EasyAIMove);

void EasyAIMove::Declare(cd::Fields<EasyAIMove>& f) {
  f.Add("MoveForward", &EasyAIMove::MoveForward)
      .Add("speed", &EasyAIMove::speed)
      .Add("MoveAngle", &EasyAIMove::MoveAngle);
}

void EasyAIMove::OnFrameTick() {
  // The sign also flips the z drift: backward at speed 2 with MoveAngle 0.5 gives -2 x and -1 z
  // per second.
  const float d = speed * float(time().gameStep) * (MoveForward ? 1.0f : -1.0f);
  gameObject().SetPosition(gameObject().Position() + cd::Vec3(d, 0, MoveAngle * d));
}
