#include "Scripts/AI Character control/DestroyAIChar.h"

#include "platform/core/Engine.h"

CD_REGISTER(DestroyAIChar);

void DestroyAIChar::Declare(cd::Fields<DestroyAIChar>& f) {
  f.Add("LocalTimer", &DestroyAIChar::LocalTimer)
      .Add("UseLocalTimer", &DestroyAIChar::UseLocalTimer);
}

void DestroyAIChar::OnFrameTick() {
  UseLocalTimer = true;
  // Only the first request takes effect, so later ticks need not queue more of them.
  if (requested_) return;
  requested_ = true;
  engine().Destroy(&gameObject(), LocalTimer);
}
