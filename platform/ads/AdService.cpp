/*
 * Runs one background loop per kind of ad, which waits for its slot to be empty, spends the load
 * time, then fills the slot or backs off and tries again. A request uses up a filled slot and,
 * unless headless, puts up a card; emptying the slot is what lets the loop load the next ad. The
 * frame tick runs the card's countdown in real time, and closing is refused until it ends. A
 * second instance that activates while one is live destroys itself.
 */
#include "platform/ads/AdService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/RunMode.h"
#include "platform/services/Services.h"

namespace cd {

CD_REGISTER(AdService);

namespace {

Ref<AdService>& Live() {
  static Ref<AdService> live;
  return live;
}

struct HouseAd {
  const char* title;
  const char* text;
};
constexpr HouseAd kHouseAds[] = {
    {"ENDLESS HIGHWAY", "How far can you go? Weave through traffic and beat your best distance."},
    {"DRIFT LEVELS", "Slide sideways, hold it long, and every drift pays out in coins."},
    {"THE CITY IS YOURS", "Step out of the car, explore the streets and collect every coin."},
    {"NEW CARS WAITING", "Save up your coins in the showroom and paint them your way."},
};

// Rounds up, so 0.2 s left reads as 1; the small subtraction keeps 5.0000000001 from reading as 6.
std::string Seconds(double s) {
  return std::to_string(int(std::ceil(s - 1e-9)));
}

}  // namespace

void AdService::Declare(Fields<AdService>& f) {
  f.Add("loadSeconds", &AdService::loadSeconds);
  f.Add("firstRetrySeconds", &AdService::firstRetrySeconds);
  f.Add("maxRetrySeconds", &AdService::maxRetrySeconds);
  f.Add("rewardedCountdown", &AdService::rewardedCountdown);
  f.Op("ShowInterstitial", &AdService::ShowInterstitial);
  f.Op("ShowRewarded", &AdService::ShowRewarded);
  f.Op("CloseCard", &AdService::CloseCard);
}

AdService* AdService::Instance() {
  return Live().get();
}

bool AdService::Headless() const {
  return engine().Service<RunMode>().headless;
}

// Lifecycle ----------------------------------------------------------------------------------

void AdService::OnActivate() {
  if (AdService* live = Live().get(); live && live != this) {
    // Every scene may carry the service; the one of the first scene stays.
    engine().Destroy(&gameObject());
    return;
  }
  Live() = this;
  GameObject* root = &gameObject();
  while (root->Parent()) root = root->Parent();
  engine().KeepAcrossLoads(root);
  StartLoading();
}

void AdService::OnReactivate() {
  if (Live().get() == this) StartLoading();
}

void AdService::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the instance that stays.
  if (Live().get() == this) Live().reset();
}

// Resets only the loading flags: an ad already loaded stays ready, while the retry wait starts
// over, being a local of Load.
void AdService::StartLoading() {
  // A deactivation ended the routines halfway; loading starts over.
  interstitial_.loading = rewarded_.loading = false;
  StartRoutine(Load(interstitial_));
  StartRoutine(Load(rewarded_));
}

// Loading in the background, in real time: a failure waits longer each time, so a phone without
// network is not kept busy.
Routine AdService::Load(Slot& slot) {
  // The floor matters because a zero wait would stay zero however often it is doubled. With the
  // default settings the waits run 2, 4, 8, 16, 32, then 60 s.
  double backoff = std::max(0.1f, firstRetrySeconds);
  for (;;) {
    while (slot.loaded) co_await NextFrame{};
    slot.loading = true;
    co_await WaitReal{std::max(0.0f, loadSeconds)};
    slot.loading = false;
    if (Services::NetworkReachable()) {
      slot.loaded = true;
      slot.retryDelay = 0;
      backoff = std::max(0.1f, firstRetrySeconds);
      Log::Info(std::string(slot.name) + " ad loaded.");
      continue;
    }
    slot.retryDelay = backoff;
    Log::Info(std::string(slot.name) + " ad failed to load (no network); retrying in " +
              Seconds(backoff) + " s.");
    co_await WaitReal{backoff};
    backoff = std::min(backoff * 2, double(std::max(firstRetrySeconds, maxRetrySeconds)));
  }
}

// Requests -----------------------------------------------------------------------------------

void AdService::ShowInterstitial() {
  Log::Info("Interstitial ad requested.");
  if (!interstitial_.loaded) {
    Log::Info("Interstitial ad is not loaded yet.");
    return;
  }
  Show(interstitial_, false);
}

void AdService::ShowRewarded() {
  Log::Info("Rewarded ad requested.");
  if (!rewarded_.loaded) {
    Log::Info("Rewarded ad is not ready yet.");
    return;
  }
  Show(rewarded_, true);
}

void AdService::Show(Slot& slot, bool rewarded) {
  // Checked before the slot is emptied, so a request made while a card is up costs no loaded ad.
  if (card_.up) {
    Log::Info("An ad is already showing.");
    return;
  }
  slot.loaded = false;  // used up: the loading routine fetches the next one
  if (Headless()) {
    Log::Info(std::string(slot.name) + " ad shown (headless: nothing is drawn).");
    return;
  }
  // The count goes up after the pick, so the fifth card has 4 % 4 = 0 and starts the list again.
  const HouseAd& ad = kHouseAds[size_t(shown_++) % std::size(kHouseAds)];
  card_ = {true, rewarded, rewarded ? std::max(0.0f, rewardedCountdown) : 0.0, ad.title, ad.text};
  Log::Info(std::string(slot.name) + " ad shown.");
}

void AdService::CloseCard() {
  if (!card_.up) return;
  if (card_.secondsLeft > 0) {
    Log::Info("The ad can be closed in " + Seconds(card_.secondsLeft) + " s.");
    return;
  }
  Log::Info(std::string(card_.rewarded ? "Rewarded" : "Interstitial") + " ad closed.");
  card_ = {};
}

void AdService::OnFrameTick() {
  // The extra 1e-9 absorbs rounding: fifty steps of 0.1 s end a 5 s countdown without a tiny
  // remainder costing another frame.
  if (card_.up && card_.secondsLeft > 0)
    card_.secondsLeft = std::max(0.0, card_.secondsLeft - time().realStep - 1e-9);
}

}  // namespace cd
