#pragma once
// Dresses a spawned gang member at random on activation: one shirt, one head wear and one pair of
// trousers are shown, and the trouser and shirt surfaces get one of five colours each.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Material;
class MeshRenderer;
}  // namespace cd

class AIRandomCustomize : public cd::Component {
  CD_COMPONENT(AIRandomCustomize)

  // Settings ----------------------------------------------------------------------------------
  std::vector<cd::Ref<cd::GameObject>> ShirtType;  // exactly one is shown
  std::vector<cd::Ref<cd::GameObject>> PantType;
  std::vector<cd::Ref<cd::GameObject>> HeadWear;
  std::vector<cd::Ref<cd::MeshRenderer>> ShirtObj;  // painted with the shirt colour
  /// Five colours; only the first five are drawn from. A shorter list (or empty entries) is a
  /// level-data mistake: the pick stays among the entries that exist, with one error line.
  std::vector<std::shared_ptr<cd::Material>> ShirtColor;
  std::vector<cd::Ref<cd::MeshRenderer>> PantObj;
  std::vector<std::shared_ptr<cd::Material>> PantColor;

  static constexpr size_t kColours = 5;

  void OnActivate() override;
  static void Declare(cd::Fields<AIRandomCustomize>& f);
};
