/*
 * Keeps a wheel part's renderer in step with the shared wheel index. Activation finds the renderer
 * and paints at once, so the part need not wait for its first tick; later ticks repeat the paint.
 */
#include "Scripts/Color/WheelColorControl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"

CD_REGISTER(WheelColorControl);

void WheelColorControl::Declare(cd::Fields<WheelColorControl>& f) {
  f.Add("material", &WheelColorControl::material).Op("NextColor", &WheelColorControl::NextColor);
}

void WheelColorControl::OnActivate() {
  rend = gameObject().GetComponent<cd::MeshRenderer>();
  // Without a renderer rend stays null, and Paint returns early on each tick.
  if (!rend) {
    cd::Log::Error("WheelColorControl on " + gameObject().Path() + ": no MeshRenderer to paint");
    return;
  }
  rend->visible = true;
  Paint();
}

void WheelColorControl::OnFrameTick() {
  Paint();
}

void WheelColorControl::NextColor() {
  BDcolor = BDcolor < 2 ? BDcolor + 1 : 0;
}

void WheelColorControl::Paint() {
  // An index this palette does not have keeps the last colour until a valid one comes.
  if (!rend || BDcolor < 0 || size_t(BDcolor) >= material.size()) return;
  // An empty entry leaves the current material in place.
  if (const std::shared_ptr<cd::Material>& m = material[size_t(BDcolor)]) rend->material = m;
}
