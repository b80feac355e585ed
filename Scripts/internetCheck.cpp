/*
 * Times the loading screen and then decides where the player goes. Activation starts the closing
 * timer and, if wanted, the bar animation, which run side by side. ObjectClose hides the panel and
 * hands over to ChangeScene, which checks the network and either loads scene 1 or swaps the
 * connecting panel for the retry panel.
 */
#include "Scripts/internetCheck.h"

#include "Scripts/Misc/LoadingBar.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"

CD_REGISTER(internetCheck);

void internetCheck::Declare(cd::Fields<internetCheck>& f) {
  f.Add("CloseTime", &internetCheck::CloseTime)
      .Add("Panel", &internetCheck::Panel)
      .Add("CloseTheObject", &internetCheck::CloseTheObject)
      .Add("ChangeToScene", &internetCheck::ChangeToScene)
      .Add("useLoadingBar", &internetCheck::useLoadingBar)
      .Add("LoadingBar", &internetCheck::LoadingBar)
      .Add("RetryConnect", &internetCheck::RetryConnect)
      .Add("ConnectingPanel", &internetCheck::ConnectingPanel)
      .Op("SceneLoad", &internetCheck::SceneLoad)
      .Op("RetryConnection", &internetCheck::RetryConnection);
}

void internetCheck::OnActivate() {
  DestroyNetworkingObject(engine());
  StartRoutine(ObjectClose());
  if (useLoadingBar) StartRoutine(LoadingBarChange(LoadingBar));
}

cd::Routine internetCheck::ObjectClose() {
  co_await cd::WaitGame{double(CloseTime)};
  // With this off the routine ends here, so ChangeToScene has no effect without CloseTheObject.
  if (!CloseTheObject) co_return;
  if (Panel) Panel->SetActive(false);
  if (ChangeToScene && ConnectingPanel) ConnectingPanel->SetActive(true);
  if (ChangeToScene) StartRoutine(ChangeScene());
}

cd::Routine internetCheck::ChangeScene() {
  co_await cd::WaitGame{1.0};
  // Asked once, a second after the panel closed; a connection that returns later does not start
  // the menu by itself.
  if (cd::Services::NetworkReachable()) {
    cd::Log::Info("Internet connection is available.");
    engine().LoadScene(1);
  } else {
    cd::Log::Info("No internet connection.");
    if (RetryConnect) RetryConnect->SetActive(true);
    if (ConnectingPanel) ConnectingPanel->SetActive(false);
  }
}

void internetCheck::SceneLoad(int sceneIndex) {
  engine().LoadScene(sceneIndex);
}

void internetCheck::RetryConnection() {
  cd::Log::Info("Retrying to load the scene...");
  cd::Services::Quit(engine());
}
