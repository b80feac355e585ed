/*
 * Runs a race from its countdown to the finish trigger. OnActivate reads the stored progress,
 * starts ObjectClose and notes the start time from which OnFrameTick works out the countdown text.
 * After CloseTime, ObjectClose replaces the countdown with the race timer and lets the opponent
 * drive. At the finish, a collider named "Player" brings the win and may raise the progress, while
 * any other collider brings the loss.
 */
#include "Scripts/Challenges/RaceManager.h"

#include <cmath>

#include "Scripts/Format.h"
#include "Scripts/PlayerTime.h"
#include "platform/core/Engine.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/OpponentDriver.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(RaceManager);

namespace {

constexpr const char* kRaceCompleteKey = "RaceComplete";

void SetActive(const cd::Ref<cd::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void RaceManager::Declare(cd::Fields<RaceManager>& f) {
  f.Add("RaceWin", &RaceManager::RaceWin)
      .Add("RaceLost", &RaceManager::RaceLost)
      .Add("RaceWINtimer", &RaceManager::RaceWINtimer)
      .Add("RaceLOSEtimer", &RaceManager::RaceLOSEtimer)
      .Add("FinishObj", &RaceManager::FinishObj)
      .Add("CloseTime", &RaceManager::CloseTime)
      .Add("ControlPanel", &RaceManager::ControlPanel)
      .Add("CountDown", &RaceManager::CountDown)
      .Add("CountDownOBJ", &RaceManager::CountDownOBJ)
      .Add("NormalTimer", &RaceManager::NormalTimer)
      .Add("AIcar", &RaceManager::AIcar);
}

std::string RaceManager::CountDownText(double seconds) {
  // Counts upwards: 0 s elapsed gives 1, and at 2.5 s the value reaches 3.5 and the text turns to
  // "Go!". The remainder falls back to 0 at 59 s.
  const double b = std::fmod(seconds + 1, 60.0);
  return b >= 3.5 ? "Go!" : fmt_cd::F0(b);
}

void RaceManager::OnActivate() {
  RacesCompleted = cd::StoredSettings::Of(engine()).GetInt(kRaceCompleteKey);
  StartRoutine(ObjectClose());
  startTime = float(time().levelTime);
}

cd::Routine RaceManager::ObjectClose() {
  co_await cd::WaitGame{double(CloseTime)};
  SetActive(ControlPanel, false);
  SetActive(CountDownOBJ, false);
  SetActive(NormalTimer, true);
  // The opponent gets leave to drive in the same step that removes the countdown, so CloseTime
  // sets its start.
  if (cd::VehicleController* car = AIcar.get()) cd::AllowToDrive(*car, true);
}

void RaceManager::OnFrameTick() {
  if (CountDown) CountDown->text = CountDownText(time().levelTime - double(startTime));
}

void RaceManager::OnTriggerEnter(const cd::Contact& c) {
  SetActive(FinishObj, false);
  if (c.otherName == "Player") {
    SetActive(RaceWin, true);
    if (RaceWINtimer) RaceWINtimer->text = PlayerTime::FinalRaceTime;
    const int scene = engine().SceneIndex();
    // Compares with the progress read on activation: scene 4 with 4 on record stores 5, while a
    // replay with 5 on record writes nothing.
    if (scene >= RacesCompleted)
      cd::StoredSettings::Of(engine()).SetInt(kRaceCompleteKey, scene + 1);
  } else {
    SetActive(RaceLost, true);
    if (RaceLOSEtimer) RaceLOSEtimer->text = PlayerTime::FinalRaceTime;
  }
}
