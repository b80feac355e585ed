#include "Scripts/OnFoot/CoinCollect.h"

#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/audio/AudioSource.h"
#include "platform/storage/StoredSettings.h"

CD_REGISTER(CoinCollect);

void CoinCollect::Declare(cd::Fields<CoinCollect>& f) {
  f.Add("MoneyEarned", &CoinCollect::MoneyEarned)
      .Add("ObjectToSetInactive", &CoinCollect::ObjectToSetInactive);
}

void CoinCollect::OnTriggerEnter(const cd::Contact& c) {
  if (c.otherName != kWalkingCharacterName) return;
  TPScontrol::Coins = TPScontrol::AddCoins(TPScontrol::Coins, MoneyEarned);
  // Saves the whole working copy, so the level's other changes (a death, drifts) reach the
  // wallet here too.
  cd::StoredSettings::Of(engine()).SetInt("coins", TPScontrol::Coins);
  if (TPScontrol::MoneyEarnedSoundStatic) TPScontrol::MoneyEarnedSoundStatic->Play();
  if (ObjectToSetInactive) ObjectToSetInactive->SetActive(false);
}
