#pragma once
// A timed loading screen without the network check, usable in any scene: when its time is up it
// closes the panel, can switch further objects on and can load the main menu.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class ObjectCloseTimer : public cd::Component {
  CD_COMPONENT(ObjectCloseTimer)

  // Settings ----------------------------------------------------------------------------------
  int32_t CloseTime = 0;
  cd::Ref<cd::GameObject> Panel;
  bool CloseTheObject = false;
  /// Every frame tick starts one more closing countdown, so the closing steps repeat every frame
  /// once the first countdown has ended.
  bool UseUpdateFuncToCloseObject = false;
  std::vector<cd::Ref<cd::GameObject>> TurnObjectsONafterClose;
  bool ChangeToScene = false;
  bool useLoadingBar = false;
  std::vector<cd::Ref<cd::GameObject>> LoadingBar;

  void SceneLoad(int sceneIndex);

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<ObjectCloseTimer>& f);

 private:
  cd::Routine ObjectClose();
  cd::Routine ChangeScene();
};
