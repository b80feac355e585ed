#pragma once
// Drift coins: a drift's score grows by DriftScoreMultiplier on every frame tick of drifting and,
// on the first frame tick after the drift ends, is paid into the wallet "coins" one coin per
// point, if it reached more than 10. Scores only at time scale exactly 1.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

namespace cd {
class Label;
class Text3D;
}  // namespace cd

class DriftPointScriptNormal : public cd::Component {
  CD_COMPONENT(DriftPointScriptNormal)

  /// A drift must score more than this to pay.
  static constexpr int32_t kLeastPaidScore = 10;

  // Settings ----------------------------------------------------------------------------------
  bool Use3DText = false;                   // the running score on DriftPoints3D, not DriftPoints
  cd::Ref<cd::Text3D> DriftPoints3D;        // the bare number, "50"
  cd::Ref<cd::Label> DriftPoints;           // "x50"
  int32_t DriftScoreMultiplier = 0;         // score per frame tick of drifting
  cd::Ref<cd::GameObject> DriftText;        // active while the car drifts
  cd::Ref<cd::Label> TotalPointsText;       // the wallet as this script last saw it
  cd::Ref<cd::GameObject> DriftPointSound;  // carries the drift sound; active while drifting

  // Working values ------------------------------------------------------------------------------
  int32_t DriftScore = 0;  // of the current drift; 0 between drifts; stops at INT32_MAX

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<DriftPointScriptNormal>& f);

  // Game state --------------------------------------------------------------------------------
  /// The coin total as the drift coin scoring counts it: "coins" at activation, then the stored
  /// wallet as it stood after each payment.
  CD_STATE(int32_t, TotalPoints);

 private:
  void Pay();
};
