/*
 * Reads the forward direction afresh on each frame tick, so an object that turns follows a curved
 * path.
 */
#include "Scripts/Highway/MoveForward.h"

#include "platform/core/Engine.h"

CD_REGISTER(MoveForward);

void MoveForward::Declare(cd::Fields<MoveForward>& f) {
  f.Add("speed", &MoveForward::speed);
}

void MoveForward::OnFrameTick() {
  cd::GameObject& o = gameObject();
  o.SetPosition(o.Position() + o.Forward() * float(time().gameStep) * float(speed));
}
