/*
 * Paints the renderer on its own object with the palette entry at the shared BDcolor. The renderer
 * is looked up once, on activation, and Paint repeats on each tick, so a new index shows without
 * any call from its writer.
 */
#include "Scripts/Color/BodyColorControl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"

CD_REGISTER(BodyColorControl);

void BodyColorControl::Declare(cd::Fields<BodyColorControl>& f) {
  f.Add("material", &BodyColorControl::material).Op("NextColor", &BodyColorControl::NextColor);
}

void BodyColorControl::OnActivate() {
  rend = gameObject().GetComponent<cd::MeshRenderer>();
  if (!rend) {
    cd::Log::Error("BodyColorControl on " + gameObject().Path() + ": no MeshRenderer to paint");
    return;
  }
  rend->visible = true;
  Paint();
}

void BodyColorControl::OnFrameTick() {
  Paint();
}

// The limit is fixed at 2, whatever the palette's size.
void BodyColorControl::NextColor() {
  BDcolor = BDcolor < 2 ? BDcolor + 1 : 0;
}

void BodyColorControl::Paint() {
  // An index this palette does not have keeps the last colour until a valid one comes.
  if (!rend || BDcolor < 0 || size_t(BDcolor) >= material.size()) return;
  // An empty palette entry also keeps the current material.
  if (const std::shared_ptr<cd::Material>& m = material[size_t(BDcolor)]) rend->material = m;
}
