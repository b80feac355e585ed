/*
 * Each frame moves the car first, then tests its new position against the player's z.
 */
#include "Scripts/Highway/Pooled/AICar.h"

#include "platform/core/Engine.h"

CD_REGISTER(AICar);

void AICar::Declare(cd::Fields<AICar>& f) {
  f.Add("speed", &AICar::speed);
}

void AICar::SetPlayer(cd::GameObject* playerTransform) {
  player = playerTransform;
}

void AICar::OnFrameTick() {
  cd::GameObject& o = gameObject();
  o.SetPosition(o.Position() - o.Forward() * (speed * float(time().gameStep)));
  // With the player at z 100, the car is switched off below z 80.
  if (cd::GameObject* p = player.get())
    if (o.Position().z < p->Position().z - kFallBehind) o.SetActive(false);
}
