/*
 * Runs the menu: car choice, paint, driving options and the start of a level. Activation undoes
 * any pause, restores the last chosen car and sets up the opening screens; after that, button
 * operations do the work. Count is the index of the car on show and is copied to
 * CityManager::CarSelect, which outlasts a step through the list and is read back on the next
 * activation. Levels load either directly by index or in two steps, where SceneNumber stores the
 * index and a later operation loads it.
 */
#include "Scripts/MenuManager.h"

#include <string>

#include "Scripts/CityManager.h"
#include "Scripts/Color/BodyColorControl.h"
#include "Scripts/Color/WheelColorControl.h"
#include "Scripts/Misc/LoadingBar.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/render/DirectionalLight.h"
#include "platform/services/Services.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(MenuManager);

namespace {

// Lists come from the level data unchecked: an entry that is missing or unset is skipped.
void SetActiveAt(const std::vector<cd::Ref<cd::GameObject>>& list, int i, bool on) {
  // The negative test comes first because a negative int cast to size_t would become a huge index.
  if (i < 0 || size_t(i) >= list.size()) return;
  if (const cd::Ref<cd::GameObject>& o = list[size_t(i)]) o->SetActive(on);
}

}  // namespace

void MenuManager::Declare(cd::Fields<MenuManager>& f) {
  f.Add("Cars", &MenuManager::Cars)
      .Add("CarBTN", &MenuManager::CarBTN)
      .Add("LoadingPanel", &MenuManager::LoadingPanel)
      .Add("TotalPointsText", &MenuManager::TotalPointsText)
      .Add("LightNshadows", &MenuManager::LightNshadows)
      .Add("DriveMode", &MenuManager::DriveMode)
      .Add("StartLoadingScreenOFF", &MenuManager::StartLoadingScreenOFF)
      .Add("CarSelectScreen", &MenuManager::CarSelectScreen)
      .Add("HaveBackgroundFade", &MenuManager::HaveBackgroundFade)
      .Add("BackgroundFadeObj", &MenuManager::BackgroundFadeObj)
      .Add("BackgroundFade", &MenuManager::BackgroundFade)
      .Add("FadeTimer", &MenuManager::FadeTimer)
      .Op("NextCar", &MenuManager::NextCar)
      .Op("BackCar", &MenuManager::BackCar)
      .Op("SelectCar", &MenuManager::SelectCar)
      .Op("ColorSelect", &MenuManager::ColorSelect)
      .Op("GraphicsSet", &MenuManager::GraphicsSet)
      .Op("ControlSelect", &MenuManager::ControlSelect)
      .Op("DriveStyleSelect", &MenuManager::DriveStyleSelect)
      .Op("SelectSceneToLoad", &MenuManager::SelectSceneToLoad)
      .Op("SceneNumber", &MenuManager::SceneNumber)
      .Op("DriveModeWithSceneLoad", &MenuManager::DriveModeWithSceneLoad)
      .Op("LoadSceneAfterOptionsSelect", &MenuManager::LoadSceneAfterOptionsSelect)
      .Op("OpenURL", &MenuManager::OpenURL)
      .Op("ExitFromGame", &MenuManager::ExitFromGame);
}

void MenuManager::OnActivate() {
  // A level may have been left paused or in slow motion.
  if (cd::Audio* audio = cd::Audio::Of(engine())) audio->SetPaused(false);
  engine().time.timeScale = 1;

  // The car package's online objects have no place in this single-player game.
  for (const char* name : {kNetworkingObjectName, "NetworkRunner"})
    if (cd::GameObject* o = engine().Find(name)) engine().Destroy(o);

  // Read before the loop below, which compares each index with Count to decide what is shown.
  Count = CityManager::CarSelect;

  TotalPoints = cd::StoredSettings::Of(engine()).GetInt("DriftPoints");
  if (TotalPointsText) TotalPointsText->text = std::to_string(TotalPoints);

  // Every entry is set on or off, so whatever the level data left active is put right. A Count
  // outside the list shows no car.
  for (size_t i = 0; i < Cars.size(); ++i) {
    SetActiveAt(Cars, int(i), int(i) == Count);
    SetActiveAt(CarBTN, int(i), int(i) == Count);
  }

  // The showroom always looks its best; the graphics choice is for the levels.
  if (LightNshadows) LightNshadows->shadows = cd::ShadowMode::Soft;

  HowManyTimesMenuLoaded = HowManyTimesMenuLoaded + 1;
  // From the second counted activation on, the start screen is hidden and the car selection opens
  // directly.
  if (HowManyTimesMenuLoaded >= 2) {
    if (StartLoadingScreenOFF) StartLoadingScreenOFF->SetActive(false);
    for (const cd::Ref<cd::GameObject>& o : CarSelectScreen)
      if (o) o->SetActive(true);
  }
}

void MenuManager::OnFrameTick() {
  if (!HaveBackgroundFade || !BackgroundFade) return;
  // FadeTimer is an amount of alpha per frame, not a duration: from 1 with 0.02, the fade takes
  // about 50 frames.
  const float a = BackgroundFade->Alpha() - FadeTimer;
  BackgroundFade->SetAlpha(a);
  if (a <= 0.01f && BackgroundFadeObj) BackgroundFadeObj->SetActive(false);
}

void MenuManager::NextCar() {
  // The paint choices go back to 0 before the empty-list check, so this happens even with no cars.
  BodyColorControl::BDcolor = 0;
  WheelColorControl::BDcolor = 0;
  if (Cars.empty()) return;
  const int last = int(Cars.size()) - 1;
  // With four cars, 2 steps to 3, and 3 wraps to 0 in the other branch. A Count beyond the end
  // also wraps to 0.
  if (Count < last) {
    SetActiveAt(Cars, Count, false);
    Count = Count + 1;
    SetActiveAt(Cars, Count, true);
    SetActiveAt(CarBTN, Count - 1, false);
  } else {
    Count = 0;
    // Off before on: with a single car, both calls hit the same entry, which must end up shown.
    SetActiveAt(Cars, last, false);
    SetActiveAt(Cars, 0, true);
    SetActiveAt(CarBTN, last, false);
  }
  SetActiveAt(CarBTN, Count, true);
  // AutoDriveStarter matches this index against its own list, so the level's cars must be in the
  // same order as Cars.
  CityManager::CarSelect = Count;
}

void MenuManager::BackCar() {
  BodyColorControl::BDcolor = 0;
  WheelColorControl::BDcolor = 0;
  if (Cars.empty()) return;
  if (Count < 1) {
    Count = int(Cars.size()) - 1;
    SetActiveAt(Cars, Count, true);
    SetActiveAt(Cars, 0, false);
    SetActiveAt(CarBTN, Count, true);
    SetActiveAt(CarBTN, 0, false);
  } else {
    // Count is lowered first, so Count + 1 below means the car just left.
    Count = Count - 1;
    SetActiveAt(Cars, Count + 1, false);
    SetActiveAt(Cars, Count, true);
    SetActiveAt(CarBTN, Count + 1, false);
    SetActiveAt(CarBTN, Count, true);
  }
  CityManager::CarSelect = Count;
}

void MenuManager::SelectCar(int carIndex) {
  BodyColorControl::BDcolor = 0;
  for (size_t i = 0; i < Cars.size(); ++i) {
    const bool chosen = int(i) == carIndex;
    SetActiveAt(Cars, int(i), chosen);
    SetActiveAt(CarBTN, int(i), chosen);
    // Count and CarSelect change only on a match. An index outside Cars hides every car and leaves
    // both as they were.
    if (chosen) {
      Count = carIndex;
      CityManager::CarSelect = carIndex;
    }
  }
}

void MenuManager::ColorSelect(int bodyPaint) {
  BodyColorControl::BDcolor = bodyPaint;
}

void MenuManager::GraphicsSet(int choice) {
  // Any other value is ignored and the earlier choice stays.
  if (choice == 0 || choice == 1) CityManager::ShadowSelect = choice;
}

void MenuManager::ControlSelect(int choice) {
  // As with the graphics choice, only 0 and 1 are passed on.
  if (choice == 0 || choice == 1) cd::VehicleController::SetControlType(choice);
}

void MenuManager::DriveStyleSelect(int preset) {
  cd::VehicleController::SetPreset(preset);
}

void MenuManager::SelectSceneToLoad(int sceneIndex) {
  LoadWithPanel(sceneIndex);
}

void MenuManager::SceneNumber(int sceneIndex) {
  // Only remembered here. DriveModeWithSceneLoad and LoadSceneAfterOptionsSelect load this index,
  // so this must run before either of them.
  SceneToLoad = sceneIndex;
  if (DriveMode) DriveMode->SetActive(true);
}

void MenuManager::DriveModeWithSceneLoad(int preset) {
  // The preset is set before the load is requested, so the choice is in place when the level
  // starts.
  cd::VehicleController::SetPreset(preset);
  LoadWithPanel(SceneToLoad);
}

void MenuManager::LoadSceneAfterOptionsSelect() {
  // The ad is optional: without a service the level loads all the same.
  if (cd::AdService* ads = cd::AdService::Instance()) ads->ShowInterstitial();
  LoadWithPanel(SceneToLoad);
}

void MenuManager::OpenURL(const std::string& url) {
  cd::Services::OpenUrl(engine(), url);
}

void MenuManager::ExitFromGame() {
  cd::Services::Quit(engine());
}

// The shared last step of the three operations that load a level. The index is passed to the
// engine without a range check here.
void MenuManager::LoadWithPanel(int sceneIndex) {
  // Switched on before the load is requested, so the panel is already active by then.
  if (LoadingPanel) LoadingPanel->SetActive(true);
  engine().LoadScene(sceneIndex);
}
