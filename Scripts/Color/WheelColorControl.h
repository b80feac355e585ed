#pragma once
// A painted wheel part of a car: shows the material of its own palette at the wheel paint index of
// the game state, on activation and on every frame tick, so a choice made in the showroom shows
// on every part that carries this script, in the levels too.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameState.h"

namespace cd {
class Material;
class MeshRenderer;
}  // namespace cd

class WheelColorControl : public cd::Component {
  CD_COMPONENT(WheelColorControl)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, BDcolor);  // index into each car's list of wheel materials

  // Button operations -------------------------------------------------------------------------
  /// Steps the wheel index through 0, 1 and 2 (from 2 or above back to 0), whatever the palette.
  void NextColor();

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<WheelColorControl>& f);

  // Settings ----------------------------------------------------------------------------------
  /// This part's palette, by paint index. The entries are assigned, not copied: every part
  /// painted with one entry shares that material.
  std::vector<std::shared_ptr<cd::Material>> material;

  // Working values ----------------------------------------------------------------------------
  /// The renderer on this object, found on activation; nullptr if it has none. Its shared
  /// "material" is painted; parts with a material of their own (glass, lamps) keep it.
  cd::MeshRenderer* rend = nullptr;

 private:
  void Paint();
};
