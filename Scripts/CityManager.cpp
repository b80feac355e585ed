/*
 * Sets up a driving level once and then keeps it running tick by tick. OnActivate copies the
 * scene's settings into static game state, switches on the car at CarSelect and starts the timed
 * routines; OnFrameTick then refreshes the displays and the advert countdown. The button
 * operations work through the engine's time scale, the audio pause and scene loads. A continue
 * passes through a reload: ContinueLevel sets ContinueOrNot and stops time, RepositionCar loads
 * the same scene again, and the new OnActivate sees the flag and starts ResumingGame.
 */
#include "Scripts/CityManager.h"

#include "Scripts/Format.h"
#include "Scripts/Highway/CarCrash.h"
#include "Scripts/Highway/PlateSpawn.h"
#include "Scripts/PlayerTime.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/EnterExitSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/DirectionalLight.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(CityManager);

namespace {

// The enter-exit system reads the seated start and the door sounds through these bindings; the
// values are ours, provided while a city runs.
cd::EnterExitBindings& DoorBindings() {
  // Built on the first call and then kept, so each call returns the same address; OnDestroy relies
  // on that to recognise its own bindings. The two pointers lead to static state and the lambdas
  // look up their sound when called, so values that OnActivate assigns later are still seen.
  static cd::EnterExitBindings bindings = [] {
    cd::EnterExitBindings b;
    b.startVehicle = &CityManager::CarKivstatic;
    b.useDoorSound = &CityManager::UseDoorSoundStatic;
    b.enterSound = [] {
      if (CityManager::EnterCarStatic) CityManager::EnterCarStatic->Play();
    };
    b.exitSound = [] {
      if (CityManager::ExitCarStatic) CityManager::ExitCarStatic->Play();
    };
    return b;
  }();
  return bindings;
}

void SetAudioPaused(cd::Engine& engine, bool paused) {
  if (cd::Audio* audio = cd::Audio::Of(engine)) audio->SetPaused(paused);
}

void RequestInterstitial() {
  if (cd::AdService* ads = cd::AdService::Instance()) ads->ShowInterstitial();
}

// CarSelect is game state shared by scenes, so it may not fit this scene's list. The sign is
// tested before the cast, and with n at 0 no index passes.
bool InRange(int i, size_t n) {
  return i >= 0 && size_t(i) < n;
}

}  // namespace

void CityManager::Declare(cd::Fields<CityManager>& f) {
  f.Add("EnableAdBreaks", &CityManager::EnableAdBreaks)
      .Add("AdBreakText", &CityManager::AdBreakText)
      .Add("counterText", &CityManager::counterText)
      .Add("AdTimer", &CityManager::AdTimer)
      .Add("RewardedAdButton", &CityManager::RewardedAdButton)
      .Add("RewardedUsage", &CityManager::RewardedUsage)
      .Add("countdownText", &CityManager::countdownText)
      .Add("ResumeText", &CityManager::ResumeText)
      .Add("SlowMotionSign", &CityManager::SlowMotionSign)
      .Add("LoadingPanel", &CityManager::LoadingPanel)
      .Add("Cars", &CityManager::Cars)
      .Add("CarSpawnPosition", &CityManager::CarSpawnPosition)
      .Add("distanceText", &CityManager::distanceText)
      .Add("speedText", &CityManager::speedText)
      .Add("HavePersonStartInCar", &CityManager::HavePersonStartInCar)
      .Add("CarKiv", &CityManager::CarKiv)
      .Add("LightNshadows", &CityManager::LightNshadows)
      .Add("PersonObj", &CityManager::PersonObj)
      .Add("UseDoorSounds", &CityManager::UseDoorSounds)
      .Add("EnterCar", &CityManager::EnterCar)
      .Add("UseSpeedExitBTN", &CityManager::UseSpeedExitBTN)
      .Add("ExitCar", &CityManager::ExitCar)
      .Add("ExitCarBTN", &CityManager::ExitCarBTN)
      .Add("CustomizePanelCheck", &CityManager::CustomizePanelCheck)
      .Add("CarHornSound", &CityManager::CarHornSound)
      .Add("HaveBackgroundFade", &CityManager::HaveBackgroundFade)
      .Add("BackgroundFadeObj", &CityManager::BackgroundFadeObj)
      .Add("BackgroundFade", &CityManager::BackgroundFade)
      .Add("FadeTimer", &CityManager::FadeTimer)
      .Add("LocalPersonHurt", &CityManager::LocalPersonHurt)
      .Add("LocalPersonDie", &CityManager::LocalPersonDie)
      .Add("LocalPersonScream", &CityManager::LocalPersonScream)
      .Add("Content", &CityManager::Content);
  f.Op("StopTime", &CityManager::StopTime)
      .Op("SlowDownTime", &CityManager::SlowDownTime)
      .Op("ResumeTime", &CityManager::ResumeTime)
      .Op("RestartScene", &CityManager::RestartScene)
      .Op("Quit", &CityManager::Quit)
      .Op("SceneLoad", &CityManager::SceneLoad)
      .Op("ContinueLevel", &CityManager::ContinueLevel)
      .Op("ControlSelect", &CityManager::ControlSelect)
      .Op("DriveStyleSelect", &CityManager::DriveStyleSelect)
      .Op("SpawnPersonInFrontOfCar", &CityManager::SpawnPersonInFrontOfCar)
      .Op("SpawnCarInFront", &CityManager::SpawnCarInFront)
      .Op("DespawnAll", &CityManager::DespawnAll)
      .Op("Next", &CityManager::Next)
      .Op("Back", &CityManager::Back);
}

// Start-up ------------------------------------------------------------------------------------

void CityManager::OnActivate() {
  engine().Provide(&DoorBindings());
  PersonHurt = LocalPersonHurt;
  PersonDie = LocalPersonDie;
  // Four fixed slots are filled from a list of any length. With two entries, slots 1 and 2 are set
  // and 3 and 4 are emptied, so no sound of an earlier level stays behind; entries past the fourth
  // are ignored.
  cd::Ref<cd::AudioSource>* screams[] = {&PersonScream1, &PersonScream2, &PersonScream3,
                                         &PersonScream4};
  for (size_t i = 0; i < 4; ++i)
    *screams[i] = i < LocalPersonScream.size() ? LocalPersonScream[i] : cd::Ref<cd::AudioSource>();
  EnterCarStatic = EnterCar;
  UseDoorSoundStatic = UseDoorSounds;
  ExitCarStatic = ExitCar;

  // SceneLoad changes neither audio nor time scale, so a level opened from a paused one could
  // otherwise start silent and frozen.
  SetAudioPaused(engine(), false);
  engine().time.timeScale = 1;

  // With breaks off, the start value of 1,000,000 s is more than eleven days of game time, which
  // keeps the first break out of reach of a normal session.
  timerCounter = EnableAdBreaks ? double(AdTimer) : 1000000.0;
  if (AdBreakText) AdBreakText->SetActive(false);

  if (cd::GameObject* runner = engine().Find("NetworkRunner")) engine().Destroy(runner);

  // Cars other than the chosen one are switched off. If CarSelect lies outside the list, no car is
  // switched on, and startZ and PlateSpawn::CurrentCar keep their earlier values.
  for (size_t i = 0; i < Cars.size(); ++i) {
    cd::GameObject* car = Cars[i].get();
    if (!car) continue;
    if (int(i) == CarSelect) {
      car->SetActive(true);
      PlateSpawn::CurrentCar = car;
      startZ = car->Position().z;
      // CarKiv runs parallel to Cars; a list too short for the chosen index gives no start vehicle
      // instead of a read past its end.
      if (HavePersonStartInCar) CarKivstatic = i < CarKiv.size() ? CarKiv[i] : nullptr;
    } else {
      car->SetActive(false);
    }
  }

  // A ShadowSelect other than 0 or 1 leaves the light as the scene set it.
  if (LightNshadows) {
    if (ShadowSelect == 0) LightNshadows->shadows = cd::ShadowMode::Soft;
    if (ShadowSelect == 1) LightNshadows->shadows = cd::ShadowMode::None;
  }

  StartRoutine(FindActiveCar());
  if (ContinueOrNot == 1) StartRoutine(ResumingGame());

  // The counter goes up in ContinueLevel and survives the reload, so the text is right for the new
  // level: 0 used leaves 2, 1 used leaves 1. From 2 on, OnFrameTick also hides the button.
  if (RewardedUsage) {
    RewardedUsage->text = RewardedAdCounter == 0   ? "ONLY 2 USAGE REMAINING"
                          : RewardedAdCounter == 1 ? "ONLY 1 USAGE REMAINING"
                                                   : "ONLY 2 USAGE PER SESSION";
  }
}

// Until this wait ends activeCar is empty, and OnFrameTick leaves the speed text and highestSpeed
// alone. If no controller is found that stays so, while the other displays go on working.
cd::Routine CityManager::FindActiveCar() {
  co_await cd::WaitGame{0.5};
  activeCar = engine().FindComponent<cd::VehicleController>();
  if (!activeCar) cd::Log::Error("No active vehicle controller was found in the scene.");
}

cd::Routine CityManager::ResumingGame() {
  co_await cd::WaitGame{0.1};
  if (ResumeText) ResumeText->SetActive(true);
  // The count waits in real seconds, so 3, 2 and 1 each stay for one second even if the game is
  // slowed or stopped meanwhile.
  for (int n = 3; n >= 1; --n) {
    if (countdownText) countdownText->text = std::to_string(n);
    co_await cd::WaitReal{1.0};
  }
  if (ResumeText) ResumeText->SetActive(false);
}

void CityManager::OnDestroy() {
  // Bindings that someone else has provided since are left in place.
  if (engine().Get<cd::EnterExitBindings>() == &DoorBindings())
    engine().Provide<cd::EnterExitBindings>(nullptr);
}

// The heads-up display -------------------------------------------------------------------------

void CityManager::OnFrameTick() {
  // Counts game time, so a pause holds the countdown and slow motion stretches it.
  if (timerCounter > 0) timerCounter -= time().gameStep;
  if (timerCounter < 5 && AdBreakText) AdBreakText->SetActive(true);
  // The break comes below 1, not at 0: with AdTimer at 60, about 59 s of game time pass between
  // requests, and the notice stands for roughly the last four. Refilling the counter in the same
  // tick keeps the request from repeating on the next one.
  if (timerCounter < 1) {
    RequestInterstitial();
    timerCounter = AdTimer;
    if (AdBreakText) AdBreakText->SetActive(false);
  }
  if (counterText) counterText->text = fmt_cd::F0(timerCounter);

  // Slowed, not stopped: a pause, a crash or an advert hold the game at 0 and say so themselves.
  if (SlowMotionSign) {
    const double scale = engine().time.timeScale;
    const bool slow = scale > 0 && scale < 1;
    if (SlowMotionSign->ActiveSelf() != slow) SlowMotionSign->SetActive(slow);
  }

  if (CarHornSound) {
    if (cd::Input::Of(engine()).Axis("CarHorn") > 0.1f) {
      // Started only when silent; calling Play on each tick of a held horn would keep restarting
      // the sound.
      if (!CarHornSound->IsPlaying()) CarHornSound->Play();
    } else {
      CarHornSound->Stop();
    }
  }

  if (UseSpeedExitBTN && ExitCarBTN) {
    // Without a CustomizePanelCheck the panel counts as closed, and speed alone decides.
    const bool customizing = CustomizePanelCheck && CustomizePanelCheck->ActiveSelf();
    ExitCarBTN->SetActive(cd::VehicleController::StaticSpeed <= 20.0f && !customizing);
  }

  if (HaveBackgroundFade && BackgroundFade) {
    // The step is per tick, not per second: FadeTimer 2 takes 0.02 off the alpha each time, so a
    // fade from 1 needs about 50 ticks before its object is hidden.
    const float a = BackgroundFade->colour.a - FadeTimer * 0.01f;
    BackgroundFade->colour.a = a;
    if (a <= 0.01f && BackgroundFadeObj) BackgroundFadeObj->SetActive(false);
  }

  if (RewardedAdCounter > 1 && RewardedAdButton) RewardedAdButton->SetActive(false);

  if (InRange(CarSelect, Cars.size()) && Cars[size_t(CarSelect)]) {
    // Only travel along z counts. After a continue, the distance of the earlier run is added:
    // startZ 10, z 62.3 and ContinueDistance 500 show 552.3 M.
    float d = Cars[size_t(CarSelect)]->Position().z - startZ;
    if (ContinueOrNot == 1) d += CarCrash::ContinueDistance;
    if (distanceText) distanceText->text = fmt_cd::F1(d) + " M";
  }

  if (cd::VehicleController* car = activeCar.get()) {
    const float s = car->Speed();
    if (s > highestSpeed) highestSpeed = s;
    if (speedText) speedText->text = fmt_cd::F0(s) + " KM/H";
  }
}

// Buttons ------------------------------------------------------------------------------------

void CityManager::StopTime() {
  SetAudioPaused(engine(), true);
  engine().time.timeScale = 0;
}

void CityManager::SlowDownTime() {
  SetAudioPaused(engine(), true);
  // Any scale strictly between 0 and 1 makes OnFrameTick show SlowMotionSign, so this call need
  // not touch the sign.
  engine().time.timeScale = 0.3;
}

void CityManager::ResumeTime() {
  SetAudioPaused(engine(), false);
  engine().time.timeScale = 1;
}

void CityManager::RestartScene() {
  SetAudioPaused(engine(), false);
  engine().time.timeScale = 1;
  // Game state outlives the reload; left at 1, the flag would make the fresh run count down and
  // add the old distance.
  ContinueOrNot = 0;
  if (LoadingPanel) LoadingPanel->SetActive(true);
  PlayerTime::ContinueTime = 0;
  RequestInterstitial();
  engine().LoadScene(engine().SceneIndex());
}

void CityManager::Quit(int sceneIndex) {
  SetAudioPaused(engine(), false);
  engine().time.timeScale = 1;
  ContinueOrNot = 0;
  if (LoadingPanel) LoadingPanel->SetActive(true);
  RequestInterstitial();
  engine().LoadScene(sceneIndex);
}

// Unlike Quit, this requests no advert and leaves audio, time scale and ContinueOrNot as they are.
void CityManager::SceneLoad(int sceneIndex) {
  if (LoadingPanel) LoadingPanel->SetActive(true);
  engine().LoadScene(sceneIndex);
}

void CityManager::ContinueLevel() {
  RewardedAdCounter += 1;
  ContinueOrNot = 1;
  if (cd::AdService* ads = cd::AdService::Instance()) ads->ShowRewarded();
  // Added up over repeated continues: one at 40 s of level time and another at 25 s give 65.
  // RestartScene clears the sum.
  PlayerTime::ContinueTime += float(time().levelTime);
  SetAudioPaused(engine(), true);
  engine().time.timeScale = 0;
  StartRoutine(RepositionCar());
}

cd::Routine CityManager::RepositionCar() {
  // ContinueLevel has just set the time scale to 0, so a wait in game time would never end here.
  co_await cd::WaitReal{0.25};
  SetAudioPaused(engine(), false);
  engine().time.timeScale = 1;
  engine().LoadScene(engine().SceneIndex());
}

void CityManager::ControlSelect(int choice) {
  if (choice == 0 || choice == 1) cd::VehicleController::SetControlType(choice);
}

void CityManager::DriveStyleSelect(int preset) {
  cd::VehicleController::SetPreset(preset);
}

void CityManager::SpawnPersonInFrontOfCar() {
  if (!InRange(CarSelect, Cars.size()) || !Cars[size_t(CarSelect)] || !PersonObj) return;
  // The offset is one unit along the world's z axis; the car's rotation plays no part.
  PersonObj->SetPosition(Cars[size_t(CarSelect)]->Position() + cd::Vec3(0, 0, 1));
}

// Shows and places a car without choosing it: CarSelect and startZ stay, so the distance display
// still follows the chosen car.
void CityManager::SpawnCarInFront(int carIndex) {
  if (!InRange(carIndex, Cars.size()) || !Cars[size_t(carIndex)]) return;
  cd::GameObject* car = Cars[size_t(carIndex)].get();
  car->SetActive(true);
  if (CarSpawnPosition) car->SetPosition(CarSpawnPosition->Position());
}

void CityManager::DespawnAll() {
  for (auto& car : Cars)
    if (car) car->SetActive(false);
}

// With three pages the order is 0, 1, 2, 0. The old page is hidden before the new one is shown, so
// a single page, being both, ends up visible.
void CityManager::Next() {
  if (Content.empty()) return;
  const int last = int(Content.size()) - 1;
  if (Count < last) {
    if (Content[size_t(Count)]) Content[size_t(Count)]->SetActive(false);
    ++Count;
  } else {
    if (Content[size_t(last)]) Content[size_t(last)]->SetActive(false);
    Count = 0;
  }
  if (Content[size_t(Count)]) Content[size_t(Count)]->SetActive(true);
}

// Steps the other way: with three pages 2, 1, 0 and then 2 again.
void CityManager::Back() {
  if (Content.empty()) return;
  const int last = int(Content.size()) - 1;
  if (Count > 0) {
    if (Content[size_t(Count)]) Content[size_t(Count)]->SetActive(false);
    --Count;
    if (Content[size_t(Count)]) Content[size_t(Count)]->SetActive(true);
  } else {
    Count = last;
    if (Content[size_t(Count)]) Content[size_t(Count)]->SetActive(true);
    if (Content[0]) Content[0]->SetActive(false);
  }
}
