#include "Scripts/Garage/LockedCars.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Scripts/Format.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

CD_REGISTER(LockedCars);

namespace {

// Only four cars have a status key; the array slots map onto them in order.
constexpr const char* kCarStatusKeys[] = {"Car1Status", "Car2Status", "Car3Status", "Car4Status"};
constexpr const char* kRaceKeys[] = {"Race1", "Race2", "Race3"};
constexpr size_t kCarKeyCount = std::size(kCarStatusKeys);
constexpr size_t kRaceKeyCount = std::size(kRaceKeys);

// A state array shorter than the keys it is loaded from, or than its lock list, is a level-data
// mistake: say so once and grow it, so that every lock still shows the stored state.
void EnsureSize(std::vector<int32_t>& list, size_t needed, const char* name) {
  if (list.size() >= needed) return;
  cd::Log::Error("LockedCars: " + std::string(name) + " has " + std::to_string(list.size()) +
                 " entries, needs " + std::to_string(needed) + "; the missing ones count as 0");
  list.resize(needed, 0);
}

}  // namespace

void LockedCars::Declare(cd::Fields<LockedCars>& f) {
  f.Add("TotalPointsText", &LockedCars::TotalPointsText)
      .Add("CarLockedBTN", &LockedCars::CarLockedBTN)
      .Add("CarUnlockedOrNot", &LockedCars::CarUnlockedOrNot)
      .Add("CarBoughtAudio", &LockedCars::CarBoughtAudio)
      .Add("NotEnoughMoneyAudio", &LockedCars::NotEnoughMoneyAudio)
      .Add("NotEnoughMoneyText", &LockedCars::NotEnoughMoneyText)
      .Add("NotEnoughMoneySeconds", &LockedCars::NotEnoughMoneySeconds)
      .Add("RaceCompletedOrNot", &LockedCars::RaceCompletedOrNot)
      .Add("RaceLockedObj", &LockedCars::RaceLockedObj)
      .Add("Price", &LockedCars::Price)
      .Op("BuyThisCar", &LockedCars::BuyThisCar);
}

void LockedCars::OnActivate() {
  cd::StoredSettings& store = cd::StoredSettings::Of(engine());

  FirstTime = store.GetInt("FirstTimePlay");
  if (FirstTime == 0) {
    TotalPoints = kStartingCoins;
    store.SetInt("coins", kStartingCoins);
    FirstTime = 1;
    store.SetInt("FirstTimePlay", 1);
  }

  EnsureSize(RaceCompletedOrNot, std::max(kRaceKeyCount, RaceLockedObj.size()),
             "RaceCompletedOrNot");
  for (size_t i = 0; i < kRaceKeyCount; ++i) RaceCompletedOrNot[i] = store.GetInt(kRaceKeys[i]);
  for (size_t i = 0; i < RaceLockedObj.size(); ++i)
    if (RaceLockedObj[i]) RaceLockedObj[i]->SetActive(RaceCompletedOrNot[i] != 1);

  TotalPoints = store.GetInt("coins");
  ShowWallet();
  if (NotEnoughMoneyText) NotEnoughMoneyText->SetActive(false);

  EnsureSize(CarUnlockedOrNot, std::max(kCarKeyCount, CarLockedBTN.size()), "CarUnlockedOrNot");
  for (size_t i = 0; i < kCarKeyCount; ++i) CarUnlockedOrNot[i] = store.GetInt(kCarStatusKeys[i]);
  for (size_t i = 0; i < CarLockedBTN.size(); ++i)
    if (CarLockedBTN[i]) CarLockedBTN[i]->SetActive(CarUnlockedOrNot[i] != 1);
}

void LockedCars::BuyThisCar(int slot) {
  // Refused before any payment: a car that cannot be remembered must not cost coins.
  if (slot < 0 || size_t(slot) >= kCarKeyCount) {
    cd::Log::Error("LockedCars: car slot " + std::to_string(slot) +
                   " cannot be bought: only slots 0 to 3 are remembered");
    return;
  }
  const size_t i = size_t(slot);
  if (i >= Price.size()) {
    cd::Log::Error("LockedCars: car slot " + std::to_string(slot) +
                   " cannot be bought: it has no price");
    return;
  }
  const int32_t price = Price[i];
  if (TotalPoints < price) {
    if (NotEnoughMoneyAudio) NotEnoughMoneyAudio->Play();
    // A sound alone is easily missed (or muted): the refusal says why on screen as well.
    if (NotEnoughMoneyText) {
      NotEnoughMoneyText->SetActive(true);
      StartRoutine(HideRefusal(++refusals_));
    }
    return;
  }

  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  store.SetInt(kCarStatusKeys[i], 1);
  if (CarBoughtAudio) CarBoughtAudio->Play();
  if (i < CarLockedBTN.size() && CarLockedBTN[i]) CarLockedBTN[i]->SetActive(false);

  // Wide arithmetic: a negative price from the level data must not overflow the wallet.
  const int64_t left = int64_t(TotalPoints) - int64_t(price);
  TotalPoints = int32_t(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
  store.SetInt("coins", TotalPoints);
  ShowWallet();
}

cd::Routine LockedCars::HideRefusal(int refusal) {
  co_await cd::WaitReal{NotEnoughMoneySeconds};
  // A later refusal keeps the message up for its own full time.
  if (refusal == refusals_ && NotEnoughMoneyText) NotEnoughMoneyText->SetActive(false);
}

void LockedCars::ShowWallet() {
  TotalPointStr = std::to_string(TotalPoints);
  if (TotalPointsText) TotalPointsText->text = fmt_cd::Money(TotalPoints);
}
