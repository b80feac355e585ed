/*
 * A find-and-destroy helper and a timed routine for loading screens.
 */
#include "Scripts/Misc/LoadingBar.h"

#include "platform/core/Engine.h"

void DestroyNetworkingObject(cd::Engine& engine) {
  if (cd::GameObject* o = engine.Find(kNetworkingObjectName)) engine.Destroy(o);
}

cd::Routine LoadingBarChange(std::vector<cd::Ref<cd::GameObject>> bar) {
  for (size_t i = 0; i < 5; ++i) {
    co_await cd::WaitGame{1.0};
    // Missing entries are skipped, yet their second still passes.
    if (i < bar.size() && bar[i]) bar[i]->SetActive(true);
  }
}
