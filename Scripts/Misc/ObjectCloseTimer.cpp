/*
 * Runs a countdown as a routine from activation, then switches objects and can go on to a scene
 * load. The loading bar is a second routine beside it, so neither waits for the other.
 */
#include "Scripts/Misc/ObjectCloseTimer.h"

#include "Scripts/Misc/LoadingBar.h"
#include "platform/core/Engine.h"

CD_REGISTER(ObjectCloseTimer);

void ObjectCloseTimer::Declare(cd::Fields<ObjectCloseTimer>& f) {
  f.Add("CloseTime", &ObjectCloseTimer::CloseTime)
      .Add("Panel", &ObjectCloseTimer::Panel)
      .Add("CloseTheObject", &ObjectCloseTimer::CloseTheObject)
      .Add("UseUpdateFuncToCloseObject", &ObjectCloseTimer::UseUpdateFuncToCloseObject)
      .Add("TurnObjectsONafterClose", &ObjectCloseTimer::TurnObjectsONafterClose)
      .Add("ChangeToScene", &ObjectCloseTimer::ChangeToScene)
      .Add("useLoadingBar", &ObjectCloseTimer::useLoadingBar)
      .Add("LoadingBar", &ObjectCloseTimer::LoadingBar)
      .Op("SceneLoad", &ObjectCloseTimer::SceneLoad);
}

void ObjectCloseTimer::OnActivate() {
  DestroyNetworkingObject(engine());
  StartRoutine(ObjectClose());
  // The bar takes five seconds for its five segments, whatever CloseTime is.
  if (useLoadingBar) StartRoutine(LoadingBarChange(LoadingBar));
}

void ObjectCloseTimer::OnFrameTick() {
  if (UseUpdateFuncToCloseObject) StartRoutine(ObjectClose());
}

cd::Routine ObjectCloseTimer::ObjectClose() {
  co_await cd::WaitGame{double(CloseTime)};
  // Tested after the wait, so the flag can still change during the countdown. When it is off, the
  // scene change is skipped too.
  if (!CloseTheObject) co_return;
  for (auto& o : TurnObjectsONafterClose)
    if (o) o->SetActive(true);
  if (Panel) Panel->SetActive(false);
  // Adds one more second: with a CloseTime of 5 the scene load is requested after 6.
  if (ChangeToScene) StartRoutine(ChangeScene());
}

cd::Routine ObjectCloseTimer::ChangeScene() {
  co_await cd::WaitGame{1.0};
  engine().LoadScene(1);
}

void ObjectCloseTimer::SceneLoad(int sceneIndex) { engine().LoadScene(sceneIndex); }
