#pragma once
// The ad service: one instance for the whole run of the app, kept across scene loads. The game
// asks for an interstitial or a rewarded video now; the call returns at once, and the game never
// learns whether an advert was shown. Adverts load on their own in the background.
//
// On the desktop the adverts are our own house cards: a full-screen card that holds the game
// while it is up (HoldsGame) and closes by its button, the rewarded one only after a countdown.
// This class keeps the card's state; the UI draws it. Headless, requests are logged and nothing
// is shown or held.
//
//   if (cd::AdService* ads = cd::AdService::Instance()) ads->ShowInterstitial();
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace cd {

class AdService : public Component {
  CD_COMPONENT(AdService)
 public:
  // Settings -------------------------------------------------------------------------------
  float loadSeconds = 1.5f;     // real time an advert takes to load
  float firstRetrySeconds = 2;  // after a failed load; doubles with each failure...
  float maxRetrySeconds = 60;   // ...up to this
  float rewardedCountdown = 5;  // seconds before a rewarded card may be closed

  static void Declare(Fields<AdService>& f);

  /// The live service, or nullptr before one has been activated. Headless (the engine's
  /// RunMode) requests are logged and no card is shown.
  static AdService* Instance();

  // Requests -------------------------------------------------------------------------------
  /// Shows an interstitial now if one is loaded; otherwise one info line and nothing.
  void ShowInterstitial();
  /// Shows a rewarded video now if one is loaded; otherwise one info line and nothing.
  void ShowRewarded();
  bool InterstitialReady() const { return interstitial_.loaded; }
  bool RewardedReady() const { return rewarded_.loaded; }

  // The card (desktop) ---------------------------------------------------------------------
  struct Card {
    bool up = false;
    bool rewarded = false;
    double secondsLeft = 0;  // of the countdown before it may be closed (real time)
    std::string title, text;
  };
  /// Valid until the next frame or request.
  const Card& CurrentCard() const { return card_; }
  /// The card's close button. Refused (one info line) while the countdown runs.
  void CloseCard();
  bool CanCloseCard() const { return card_.up && card_.secondsLeft <= 0; }
  /// True while a card is up: the game stops advancing game time, as a phone's advert screen
  /// does, but keeps running frames so the countdown and the loading go on in real time.
  bool HoldsGame() const { return card_.up; }

  /// The wait before the next try after the latest failed load of each kind, 0 when none failed.
  double InterstitialRetryDelay() const { return interstitial_.retryDelay; }
  double RewardedRetryDelay() const { return rewarded_.retryDelay; }

  // Lifecycle ------------------------------------------------------------------------------
  void OnActivate() override;
  void OnReactivate() override;
  void OnFrameTick() override;
  void OnDestroy() override;

 private:
  struct Slot {
    const char* name;  // "Interstitial", "Rewarded"
    bool loaded = false;
    bool loading = false;
    double retryDelay = 0;
  };

  Routine Load(Slot& slot);
  void StartLoading();
  void Show(Slot& slot, bool rewarded);
  bool Headless() const;

  Slot interstitial_{"Interstitial"};
  Slot rewarded_{"Rewarded"};
  Card card_;
  int shown_ = 0;  // cards shown so far: picks the next house advert
};

}  // namespace cd
