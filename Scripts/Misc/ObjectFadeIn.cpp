/*
 * Steps an image's alpha on each tick and switches objects at the ends of the fade. The fade-in
 * runs first, and the fade-out then starts from the alpha it has just stored.
 */
#include "Scripts/Misc/ObjectFadeIn.h"

#include "platform/ui/Image.h"

CD_REGISTER(ObjectFadeIn);

void ObjectFadeIn::Declare(cd::Fields<ObjectFadeIn>& f) {
  f.Add("BackgroundFadeObj", &ObjectFadeIn::BackgroundFadeObj)
      .Add("BackgroundFade", &ObjectFadeIn::BackgroundFade)
      .Add("FadeTimer", &ObjectFadeIn::FadeTimer)
      .Add("FadeIn", &ObjectFadeIn::FadeIn)
      .Add("FadeStop", &ObjectFadeIn::FadeStop)
      .Add("FadeOut", &ObjectFadeIn::FadeOut)
      .Add("HaveObjectActiveAfterFadeIn", &ObjectFadeIn::HaveObjectActiveAfterFadeIn)
      .Add("ObjectSetActiveAfterFadeIn", &ObjectFadeIn::ObjectSetActiveAfterFadeIn);
}

void ObjectFadeIn::OnFrameTick() {
  if (!BackgroundFade) return;
  if (FadeIn) {
    float a = BackgroundFade->Alpha();
    // From 0 with FadeTimer 0.2 and FadeStop 0.5, the fade-in alone gives 0.2, 0.4, 0.6 and then
    // rests.
    if (a < FadeStop) {
      a += FadeTimer;
      BackgroundFade->SetAlpha(a);
    }
    // Tests the stepped value, so the objects come on in the very tick that reaches FadeStop.
    if (HaveObjectActiveAfterFadeIn && a >= FadeStop)
      for (const cd::Ref<cd::GameObject>& o : ObjectSetActiveAfterFadeIn)
        if (o) o->SetActive(true);
  }
  if (FadeOut) {
    const float a = BackgroundFade->Alpha() - FadeTimer;
    BackgroundFade->SetAlpha(a);
    // The 0.01 margin allows for rounding left by repeated subtraction.
    if (a <= 0.01f && BackgroundFadeObj) BackgroundFadeObj->SetActive(false);
  }
}
