/*
 * Plays a sound when the entering object has the walking character's name, the same constant the
 * coin pick-up compares.
 */
#include "Scripts/OnFoot/GunSelect.h"

#include "Scripts/OnFoot/CoinCollect.h"
#include "platform/audio/AudioSource.h"

CD_REGISTER(GunSelect);

void GunSelect::Declare(cd::Fields<GunSelect>& f) {
  f.Add("GunPickup", &GunSelect::GunPickup);
}

void GunSelect::OnTriggerEnter(const cd::Contact& c) {
  if (c.otherName != kWalkingCharacterName) return;
  if (GunPickup) GunPickup->Play();
}
