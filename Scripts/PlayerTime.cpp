#include "Scripts/PlayerTime.h"

#include <cmath>

#include "Scripts/CityManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"

CD_REGISTER(PlayerTime);

void PlayerTime::Declare(cd::Fields<PlayerTime>& f) {
  f.Add("timerText", &PlayerTime::timerText);
}

void PlayerTime::OnActivate() {
  if (CityManager::ContinueOrNot != 1) ContinueTime = 0;
}

void PlayerTime::Texts(double t, std::string& display, std::string& finish) {
  long long minutes = (long long)std::trunc(t) / 60;
  long long seconds = (long long)std::round(std::fmod(t, 60.0));  // halves away from zero
  if (seconds >= 60) {  // 59.5 s and more of the minute read as the next minute, not as ":60"
    ++minutes;
    seconds = 0;
  }
  // The separator pads the seconds to two digits.
  const std::string clock =
      std::to_string(minutes) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
  display = clock;
  finish = "Time: 0" + clock;
}

void PlayerTime::OnFrameTick() {
  const double level = time().levelTime;
  if (level <= 0) return;  // the first frame of a level writes nothing
  const double t = level + (CityManager::ContinueOrNot == 1 ? double(ContinueTime) : 0.0);
  const long long whole = (long long)std::trunc(t);
  CurrentMinutes = int32_t(whole / 60);
  CurrentSeconds = int32_t(whole % 60);
  std::string display;
  Texts(t, display, FinalRaceTime);
  if (timerText) timerText->text = display;
}
