#include "Scripts/Misc/RotateMISC.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

CD_REGISTER(RotateMISC);

void RotateMISC::Declare(cd::Fields<RotateMISC>& f) {
  f.Add("X", &RotateMISC::X).Add("Y", &RotateMISC::Y).Add("Z", &RotateMISC::Z);
}

void RotateMISC::OnFrameTick() {
  const float step = float(engine().time.gameStep);
  if (step == 0) return;
  const cd::Quat turn = cd::EulerDegrees(cd::Vec3(float(X), float(Y), float(Z)) * step);
  // Multiplying on the right turns about the object's own axes, not the parent's.
  gameObject().SetLocalRotation(gameObject().LocalRotation() * turn);
}
