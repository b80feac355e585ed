#include "Scripts/Highway/RandomColorAssign.h"

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"

CD_REGISTER(RandomColorAssign);

void RandomColorAssign::Declare(cd::Fields<RandomColorAssign>& f) {
  f.Add("material", &RandomColorAssign::material);
}

void RandomColorAssign::OnActivate() {
  rend = gameObject().GetComponent<cd::MeshRenderer>();
  const int k = engine().random.Range(0, kChoices);
  if (!rend) return;
  rend->visible = true;
  // The list's material itself, shared with every other user of it.
  if (size_t(k) < material.size() && material[k]) rend->material = material[k];
}
