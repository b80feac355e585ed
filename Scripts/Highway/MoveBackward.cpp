/*
 * Scales each step by the frame's game time, so the frame rate does not change the speed.
 */
#include "Scripts/Highway/MoveBackward.h"

#include "platform/core/Engine.h"

CD_REGISTER(MoveBackward);

void MoveBackward::Declare(cd::Fields<MoveBackward>& f) {
  f.Add("speed", &MoveBackward::speed);
}

void MoveBackward::OnFrameTick() {
  cd::GameObject& o = gameObject();
  o.SetPosition(o.Position() - cd::Vec3(0, 0, 1) * float(time().gameStep) * float(speed));
}
