#pragma once
// Gives its object one of six shared materials at random when it is activated (traffic paint).
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace cd {
class Material;
class MeshRenderer;
}  // namespace cd

class RandomColorAssign : public cd::Component {
  CD_COMPONENT(RandomColorAssign)

  // Settings ----------------------------------------------------------------------------------
  /// At least six entries: the draw always spans six, and one past the end keeps the
  /// renderer's material as it was.
  std::vector<std::shared_ptr<cd::Material>> material;

  // Working values ------------------------------------------------------------------------------
  cd::MeshRenderer* rend = nullptr;  // the object's renderer, found on activation

  static constexpr int kChoices = 6;

  void OnActivate() override;
  static void Declare(cd::Fields<RandomColorAssign>& f);
};
