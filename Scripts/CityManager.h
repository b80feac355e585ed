#pragma once
// The level manager of every driving level: it switches on the chosen car, publishes the car and
// the level's sounds, applies the graphics choice, runs the heads-up display and the advert
// breaks, and offers the level's buttons (pause, slow motion, restart, leave, continue).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

namespace cd {
class AudioSource;
class DirectionalLight;
class EnterableVehicle;
class Image;
class Label;
class VehicleController;
}  // namespace cd

class CityManager : public cd::Component {
  CD_COMPONENT(CityManager)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, RewardedAdCounter);  // rewarded continues this run of the app; never reset
  CD_STATE(int32_t, ContinueOrNot);      // 1 while the loaded level continues a crashed run
  CD_STATE(int32_t, CarSelect);          // index of the chosen car in every scene's car lists
  CD_STATE(int32_t, ShadowSelect);       // 0 soft shadows, 1 none
  CD_STATE(cd::Ref<cd::EnterableVehicle>, CarKivstatic);  // the car the walking player starts in
  CD_STATE(bool, UseDoorSoundStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, EnterCarStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, ExitCarStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonHurt);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonDie);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream1);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream2);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream3);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream4);

  // Settings ----------------------------------------------------------------------------------
  bool EnableAdBreaks = false;
  cd::Ref<cd::GameObject> AdBreakText;  // notice during the last 5 s before a break
  cd::Ref<cd::Label> counterText;       // the break countdown in whole seconds
  float AdTimer = 0;                    // seconds of game time between breaks
  cd::Ref<cd::GameObject> RewardedAdButton;
  cd::Ref<cd::Label> RewardedUsage;
  cd::Ref<cd::Label> countdownText;  // 3, 2, 1 of the resume countdown
  cd::Ref<cd::GameObject> ResumeText;
  cd::Ref<cd::GameObject> SlowMotionSign;  // on while the game runs slowed down
  cd::Ref<cd::GameObject> LoadingPanel;
  std::vector<cd::Ref<cd::GameObject>> Cars;  // in car-index order
  cd::Ref<cd::GameObject> CarSpawnPosition;
  cd::Ref<cd::Label> distanceText;  // 52.3 M; the highway crash reads it
  cd::Ref<cd::Label> speedText;     // 87 KM/H
  bool HavePersonStartInCar = false;
  std::vector<cd::Ref<cd::EnterableVehicle>> CarKiv;
  cd::Ref<cd::DirectionalLight> LightNshadows;
  cd::Ref<cd::GameObject> PersonObj;
  bool UseDoorSounds = false;
  cd::Ref<cd::AudioSource> EnterCar;
  bool UseSpeedExitBTN = false;
  cd::Ref<cd::AudioSource> ExitCar;
  cd::Ref<cd::GameObject> ExitCarBTN;
  cd::Ref<cd::GameObject> CustomizePanelCheck;
  cd::Ref<cd::AudioSource> CarHornSound;
  bool HaveBackgroundFade = false;
  cd::Ref<cd::GameObject> BackgroundFadeObj;
  cd::Ref<cd::Image> BackgroundFade;
  float FadeTimer = 0;
  cd::Ref<cd::AudioSource> LocalPersonHurt;
  cd::Ref<cd::AudioSource> LocalPersonDie;
  std::vector<cd::Ref<cd::AudioSource>> LocalPersonScream;
  std::vector<cd::Ref<cd::GameObject>> Content;  // pages shown one at a time

  // Working values ------------------------------------------------------------------------------
  // The advert-break countdown. Double, not float: with breaks off it starts at 1,000,000 s, where
  // a float cannot take a frame's step off (its spacing there is 1/16 s) and would never count
  // down.
  double timerCounter = 0;
  float startZ = 0;  // the chosen car's z at activation
  cd::Ref<cd::VehicleController> activeCar;
  float highestSpeed = 0;  // km/h since the level was loaded; the highway crash reads it
  int32_t Count = 0;       // the page of Content on show

  // Button operations -----------------------------------------------------------------------
  void StopTime();
  void SlowDownTime();
  void ResumeTime();
  void RestartScene();
  void Quit(int sceneIndex);
  void SceneLoad(int sceneIndex);
  void ContinueLevel();
  void ControlSelect(int choice);
  void DriveStyleSelect(int preset);
  void SpawnPersonInFrontOfCar();
  void SpawnCarInFront(int carIndex);
  void DespawnAll();
  void Next();
  void Back();

  void OnActivate() override;
  void OnFrameTick() override;
  void OnDestroy() override;
  static void Declare(cd::Fields<CityManager>& f);

 private:
  cd::Routine FindActiveCar();
  cd::Routine ResumingGame();
  cd::Routine RepositionCar();
};
