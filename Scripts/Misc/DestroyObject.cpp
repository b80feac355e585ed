#include "Scripts/Misc/DestroyObject.h"

#include "platform/core/Engine.h"

CD_REGISTER(DestroyObject);

void DestroyObject::Declare(cd::Fields<DestroyObject>& f) {
  f.Add("Timer", &DestroyObject::Timer);
}

void DestroyObject::OnFrameTick() {
  // Only the first request would take effect, so later ticks need not queue more of them.
  if (requested_) return;
  requested_ = true;
  engine().Destroy(&gameObject(), Timer);
}
