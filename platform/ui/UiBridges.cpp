// The links to the neighbouring modules. The on-screen controls write the input service's axes
// (on-screen source). World text is projected with the scene's camera and the advert card reads
// the ad service, when the build has the render and ads modules (CMake defines CD_UI_WITH_RENDER
// and CD_UI_WITH_ADS); otherwise SetViewProjection and SetAdCardSource stand in.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UiBridges.h"
#include "platform/ui/UiSystem.h"

#if CD_UI_WITH_RENDER
#include "platform/render/Camera.h"
#endif
#if CD_UI_WITH_ADS
#include "platform/ads/AdService.h"
#endif

namespace cd {

void WriteInputAxis(Engine& engine, const std::string& axis, float value) {
  Input::Of(engine).SetAxis(axis, value, InputSource::Screen);
}

bool SceneViewProjection(Engine& engine, float aspect, Mat4& out) {
#if CD_UI_WITH_RENDER
  if (const Camera* camera = engine.FindComponent<Camera>()) {
    out = camera->Projection(aspect) * camera->View();
    return true;
  }
#else
  (void)engine;
  (void)aspect;
  (void)out;
#endif
  return false;
}

void ConnectAdService(UiSystem& ui) {
#if CD_UI_WITH_ADS
  // The service lives across scene loads and may come up after the UI: looked up on every call.
  ui.SetAdCardSource(
      [] {
        AdCardView v;
        if (const AdService* ads = AdService::Instance()) {
          const auto card = ads->CurrentCard();
          v.up = card.up;
          v.rewarded = card.rewarded;
          v.secondsLeft = card.secondsLeft;
          v.title = card.title;
          v.text = card.text;
        }
        return v;
      },
      [] {
        if (AdService* ads = AdService::Instance()) ads->CloseCard();
      });
#else
  (void)ui;
#endif
}

}  // namespace cd
