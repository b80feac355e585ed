#pragma once
// Draws a mesh with shared materials. Parts of composed meshes (a car body's glass, lamps...) take
// their materials from "materials" in part order; a part without one uses "material".
//
//   level data: {"MeshRenderer": {"mesh": "Sedan", "materials": ["RedPaint", "Glass", "Trim",
//                "HeadLamp", "TailLamp"], "static": false}}
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace cd {

class MeshRenderer : public Component {
  CD_COMPONENT(MeshRenderer)

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;                // every part without its own
  std::vector<std::shared_ptr<Material>> materials;  // per part, in the mesh's part order
  bool visible = true;
  bool castShadows = true;
  /// Never moves: merged with other static geometry of its material at once. Objects that are
  /// not marked but stay still for a second are merged too; moving one takes it out again.
  bool isStatic = false;

  static void Declare(Fields<MeshRenderer>& f) {
    f.Add("mesh", &MeshRenderer::mesh);
    f.Add("material", &MeshRenderer::material);
    f.Add("materials", &MeshRenderer::materials);
    f.Add("visible", &MeshRenderer::visible);
    f.Add("castShadows", &MeshRenderer::castShadows);
    f.Add("static", &MeshRenderer::isStatic);
  }

  /// The material part `part` is drawn with; nullptr when it has none at all.
  Material* MaterialFor(size_t part) const {
    if (part < materials.size() && materials[part]) return materials[part].get();
    return material.get();
  }

  /// Bookkeeping of the renderer (how long the object has stood still). Not a setting.
  struct RenderState {
    unsigned transformVersion = 0;
    int stillFrames = 0;
    bool seen = false;
  } renderState;
};

}  // namespace cd
