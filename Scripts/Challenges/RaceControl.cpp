#include "Scripts/Challenges/RaceControl.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Format.h"
#include "platform/core/Engine.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

CD_REGISTER(RaceControl);

namespace {

constexpr const char* kCoinsKey = "coins";

int32_t SaturatingAdd(int32_t a, int32_t b) {
  return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

}  // namespace

void RaceControl::Declare(cd::Fields<RaceControl>& f) {
  f.Add("RaceIndex", &RaceControl::RaceIndex)
      .Add("RaceFinishTimer", &RaceControl::RaceFinishTimer)
      .Add("timerText", &RaceControl::timerText)
      .Add("RaceWonPanel", &RaceControl::RaceWonPanel)
      .Add("RaceLostPanel", &RaceControl::RaceLostPanel)
      .Add("RaceWinPoints", &RaceControl::RaceWinPoints)
      .Add("CurrentPoints", &RaceControl::CurrentPoints);
}

std::string RaceControl::TimerText(double secondsLeft) {
  const double t = std::max(secondsLeft, 0.0);
  long long minutes = (long long)std::trunc(t) / 60;
  long long seconds = (long long)std::round(std::fmod(t, 60.0));  // halves away from zero
  if (seconds >= 60) {  // 59.5 s and more of a minute read as the next minute, not as "0:60"
    ++minutes;
    seconds = 0;
  }
  // The separator pads the rounded seconds to two digits (9.5 s reads 0:10, not 0:010).
  return std::to_string(minutes) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

const char* RaceControl::RaceKey(int32_t raceIndex) {
  switch (raceIndex) {
    case 0:
      return "Race1";
    case 1:
      return "Race2";
    case 2:
      return "Race3";
    default:
      return nullptr;
  }
}

void RaceControl::OnActivate() {
  CoinPoints = cd::StoredSettings::Of(engine()).GetInt(kCoinsKey);
  if (CurrentPoints) CurrentPoints->text = std::to_string(CoinPoints);
  startTime = float(time().levelTime);
}

void RaceControl::OnFrameTick() {
  if (RaceWon) return;
  const double t = double(RaceFinishTimer) - (time().levelTime - double(startTime));
  if (timerText) timerText->text = TimerText(t);
  if (t <= 0) {
    if (RaceLostPanel) RaceLostPanel->SetActive(true);
    gameObject().SetActive(false);
  }
}

void RaceControl::OnTriggerEnter(const cd::Contact&) {
  // A car enters with each of its colliders: the race is won, and paid, once.
  if (RaceWon) return;
  RaceWon = true;
  if (RaceWonPanel) RaceWonPanel->SetActive(true);
  // Onto the wallet as stored now: coins earned elsewhere during the race are kept.
  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  CoinPoints = SaturatingAdd(store.GetInt(kCoinsKey), RaceWinPoints);
  store.SetInt(kCoinsKey, CoinPoints);
  if (const char* key = RaceKey(RaceIndex)) store.SetInt(key, 1);
}
