/*
 * Checks a material's pattern name and scale and replaces values it can't use; Make fills a new
 * material from code and runs the same Prepare, so it comes out checked as well.
 */
#include "platform/render/Material.h"

#include "platform/core/AssetType.h"
#include "platform/core/Log.h"

namespace cd {

CD_REGISTER_ASSET(Material);

bool IsKnownTexture(const std::string& name) {
  static const char* kNames[] = {"none",    "asphalt",  "windows", "grass", "checker",
                                 "stripes", "concrete", "brick",   "tyre"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

void Material::Prepare() {
  if (!IsKnownTexture(texture)) {
    Log::Error("material " + (name.empty() ? std::string("(unnamed)") : name) +
               ": unknown texture \"" + texture +
               "\" (expected none, asphalt, windows, grass, checker, stripes, concrete, brick or "
               "tyre); drawing it plain");
    texture = "none";
  }
  // Texture coordinates are divided by this scale, so zero or a negative value becomes 1, one
  // metre per repeat.
  if (textureScale <= 0) textureScale = 1;
}

std::shared_ptr<Material> Material::Make(Color colour, std::string texture, float gloss,
                                         Color emissive) {
  auto m = std::make_shared<Material>();
  m->colour = colour;
  m->texture = std::move(texture);
  m->gloss = gloss;
  m->emissive = emissive;
  m->Prepare();
  return m;
}

}  // namespace cd
