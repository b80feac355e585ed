#pragma once
// The startup scene's loading screen: a timed panel with a five-segment bar, then a network check
// that opens the main menu or shows the retry panel.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class internetCheck : public cd::Component {
  CD_COMPONENT(internetCheck)

  // Settings ----------------------------------------------------------------------------------
  int32_t CloseTime = 0;  // whole seconds of game time the loading screen stays up
  cd::Ref<cd::GameObject> Panel;
  bool CloseTheObject = false;
  bool ChangeToScene = false;  // closing goes on to the network check and the menu
  bool useLoadingBar = false;
  std::vector<cd::Ref<cd::GameObject>> LoadingBar;  // entries 0 to 4 are the segments
  cd::Ref<cd::GameObject> RetryConnect;
  /// Up from the moment the loading panel closes until the menu loads or the retry panel opens.
  cd::Ref<cd::GameObject> ConnectingPanel;

  // Button operations -------------------------------------------------------------------------
  void SceneLoad(int sceneIndex);
  /// Logs the retry and closes the app: the check is only made again by opening it again.
  void RetryConnection();

  void OnActivate() override;
  static void Declare(cd::Fields<internetCheck>& f);

 private:
  cd::Routine ObjectClose();
  cd::Routine ChangeScene();
};
