#pragma once
// The showroom's garage: grants the starting coins on the very first play, shows the coin wallet,
// a lock over every car not yet bought and every race not yet won, and sells cars for coins.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class AudioSource;
class Label;
}  // namespace cd

class LockedCars : public cd::Component {
  CD_COMPONENT(LockedCars)

  /// Coins granted once, on the first activation after installation.
  static constexpr int32_t kStartingCoins = 10000;

  // Button operations -------------------------------------------------------------------------
  /// Buys the car in slot 0 to 3 if the wallet holds at least its price (too little plays
  /// NotEnoughMoneyAudio, shows NotEnoughMoneyText for NotEnoughMoneySeconds of real time and
  /// changes nothing). A slot without a status key or a price is refused
  /// with one error line and takes no coins.
  void BuyThisCar(int slot);

  void OnActivate() override;
  static void Declare(cd::Fields<LockedCars>& f);

  // Settings ----------------------------------------------------------------------------------
  // Slot i of CarLockedBTN, CarUnlockedOrNot and Price is one car; slot i of RaceLockedObj and
  // RaceCompletedOrNot one race.
  cd::Ref<cd::Label> TotalPointsText;                 // the wallet as money, "$4,500"
  std::vector<cd::Ref<cd::GameObject>> CarLockedBTN;  // the lock and buy button of each car
  std::vector<int32_t> CarUnlockedOrNot;  // 1 bought; entries 0 to 3 reloaded on activation
  cd::Ref<cd::AudioSource> CarBoughtAudio;
  cd::Ref<cd::AudioSource> NotEnoughMoneyAudio;
  cd::Ref<cd::GameObject> NotEnoughMoneyText;  // the refusal's message, hidden until a refusal
  float NotEnoughMoneySeconds = 2;
  std::vector<int32_t> RaceCompletedOrNot;  // 1 won; entries 0 to 2 reloaded on activation
  std::vector<cd::Ref<cd::GameObject>> RaceLockedObj;  // shown while the race is not won
  std::vector<int32_t> Price;                          // coins per car slot

  // Working values ----------------------------------------------------------------------------
  int32_t FirstTime = 0;      // copy of "FirstTimePlay"
  int32_t TotalPoints = 0;    // the wallet, as read at activation and after each purchase
  std::string TotalPointStr;  // decimal digits of TotalPoints

 private:
  void ShowWallet();
  cd::Routine HideRefusal(int refusal);
  int refusals_ = 0;
};
