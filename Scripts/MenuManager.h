#pragma once
// The main menu and car showroom: one car on display at a time, the paint, control, driving and
// graphics choices, the drift points total, and the buttons that start a level by scene index.
// Every choice lands in the game state or in the vehicle controller's app-wide settings, where
// the level scene picks it up.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

namespace cd {
class DirectionalLight;
class Image;
class Label;
}  // namespace cd

class MenuManager : public cd::Component {
  CD_COMPONENT(MenuManager)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t,
           HowManyTimesMenuLoaded);  // from the second start on, the start screen is skipped

  // Button operations -------------------------------------------------------------------------
  /// Shows the next car, wrapping from the last to the first; resets both paint indices.
  void NextCar();
  /// Shows the previous car, wrapping from the first to the last; resets both paint indices.
  void BackCar();
  /// Shows car `carIndex` directly and resets the body paint (the wheel paint stays). An index
  /// outside `Cars` hides every car and keeps the choice.
  void SelectCar(int carIndex);
  /// Stores any body paint index; the paint scripts decide which indices show.
  void ColorSelect(int bodyPaint);
  /// 0 soft shadows, 1 none, for the levels; other values are ignored.
  void GraphicsSet(int choice);
  /// 0 touch screen, 1 steering wheel; other values are ignored.
  void ControlSelect(int choice);
  void DriveStyleSelect(int preset);
  /// Loads the scene at the end of this frame, with the loading panel on.
  void SelectSceneToLoad(int sceneIndex);
  /// First of the two-step starts: remembers the scene and opens the driving-behaviour panel.
  void SceneNumber(int sceneIndex);
  /// Selects the preset, then loads the scene remembered by SceneNumber.
  void DriveModeWithSceneLoad(int preset);
  /// Asks for an interstitial (not waiting for it), then loads the remembered scene.
  void LoadSceneAfterOptionsSelect();
  void OpenURL(const std::string& url);
  void ExitFromGame();

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<MenuManager>& f);

  // Settings ----------------------------------------------------------------------------------
  std::vector<cd::Ref<cd::GameObject>> Cars;    // showroom models, in car-index order
  std::vector<cd::Ref<cd::GameObject>> CarBTN;  // each car's own buttons, same order
  cd::Ref<cd::GameObject> LoadingPanel;
  cd::Ref<cd::Label> TotalPointsText;  // the drift points total
  cd::Ref<cd::DirectionalLight> LightNshadows;
  cd::Ref<cd::GameObject> DriveMode;  // the driving-behaviour panel
  cd::Ref<cd::GameObject> StartLoadingScreenOFF;
  std::vector<cd::Ref<cd::GameObject>> CarSelectScreen;
  bool HaveBackgroundFade = false;
  cd::Ref<cd::GameObject> BackgroundFadeObj;
  cd::Ref<cd::Image> BackgroundFade;
  float FadeTimer = 0;  // alpha taken off per frame tick, so the fade follows the frame rate

  // Working values ----------------------------------------------------------------------------
  int32_t Count = 0;        // the car on display
  int32_t TotalPoints = 0;  // stored "DriftPoints" at activation
  int32_t SceneToLoad = 0;  // remembered by SceneNumber while the menu is loaded

 private:
  void LoadWithPanel(int sceneIndex);
};
