#pragma once
// A shared surface look. Many renderers point at one material; a script that changes its colour
// (car paint) changes every object that uses it, at once and without rebuilding anything.
//
//   level data: {"type": "Material", "name": "Asphalt", "colour": [0.2,0.2,0.22,1],
//                "texture": "asphalt", "textureScale": 4}
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Fields.h"

namespace cd {

class Material : public Asset {
 public:
  static constexpr const char* kTypeName = "Material";

  Color colour{0.8f, 0.8f, 0.8f, 1};  // linear RGB albedo
  /// A procedural pattern multiplied into the colour: "none", "asphalt", "windows", "grass",
  /// "checker", "stripes", "concrete", "brick", "tyre". Unknown names draw as "none" (with one
  /// error line from Prepare).
  std::string texture = "none";
  float textureScale = 1;      // metres per repeat of the pattern on procedural meshes
  Color emissive{0, 0, 0, 1};  // light of its own, added after lighting (lamps, lit windows)
  float metallic = 0;          // 0..1: tints the highlight with the colour
  float gloss = 0.2f;          // 0 matte .. 1 mirror-like highlight and sky reflection
  /// A pool of light laid on what is beneath it (headlights on the road) instead of a surface:
  /// drawn after the world, it brightens what shows through it by `emissive` times a soft
  /// falloff over the mesh's extent, strongest at its -z end on the centre line and fading out
  /// toward its +z end and its sides, where it widens as a beam does. It hides nothing, casts no
  /// shadow and is never merged into the still batches. `colour` and the pattern are unused.
  bool lightPool = false;

  static void Declare(Fields<Material>& f) {
    f.Add("colour", &Material::colour);
    f.Add("texture", &Material::texture);
    f.Add("textureScale", &Material::textureScale);
    f.Add("emissive", &Material::emissive);
    f.Add("metallic", &Material::metallic);
    f.Add("gloss", &Material::gloss);
    f.Add("lightPool", &Material::lightPool);
  }
  /// Called by the level loader after the settings are filled: reports an unknown pattern.
  void Prepare();

  /// A material made in code (model kits and tests).
  static std::shared_ptr<Material> Make(Color colour, std::string texture = "none",
                                        float gloss = 0.2f, Color emissive = {0, 0, 0, 1});
};

/// True for the pattern names the renderer knows.
bool IsKnownTexture(const std::string& name);

}  // namespace cd
