/*
 * Both button operations go through SetObjectsActive, so press and release act on the same list.
 */
#include "Scripts/Highway/Pooled/HoldButtonToggle.h"

CD_REGISTER(HoldButtonToggle);

void HoldButtonToggle::Declare(cd::Fields<HoldButtonToggle>& f) {
  f.Add("targetObjects", &HoldButtonToggle::targetObjects)
      .Op("OnPress", &HoldButtonToggle::OnPress)
      .Op("OnRelease", &HoldButtonToggle::OnRelease);
}

// Sets the state outright instead of flipping it, so a repeated press still leaves the objects on.
void HoldButtonToggle::SetObjectsActive(bool state) {
  for (const cd::Ref<cd::GameObject>& o : targetObjects)
    if (o) o->SetActive(state);
}

void HoldButtonToggle::OnPress() {
  SetObjectsActive(true);
}

void HoldButtonToggle::OnRelease() {
  SetObjectsActive(false);
}
