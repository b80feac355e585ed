/*
 * Builds a score while the vehicle controller reports a drift and settles it on the first running
 * tick without one. OnFrameTick accumulates DriftScore, hands it to Pay when the drift ends, then
 * clears it. Pay updates the stored wallet, TotalPoints and the on-foot coin counter together.
 */
#include "Scripts/Drift/DriftPointScriptNormal.h"

#include <algorithm>
#include <string>

#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/core/Engine.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text3D.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(DriftPointScriptNormal);

namespace {

constexpr const char* kCoinsKey = "coins";

// Adds in 64 bits and then clamps, so INT32_MAX plus 5 stays INT32_MAX; a plain signed overflow
// would be undefined.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

void SetActive(const cd::Ref<cd::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void DriftPointScriptNormal::Declare(cd::Fields<DriftPointScriptNormal>& f) {
  f.Add("Use3DText", &DriftPointScriptNormal::Use3DText)
      .Add("DriftPoints3D", &DriftPointScriptNormal::DriftPoints3D)
      .Add("DriftPoints", &DriftPointScriptNormal::DriftPoints)
      .Add("DriftScoreMultiplier", &DriftPointScriptNormal::DriftScoreMultiplier)
      .Add("DriftText", &DriftPointScriptNormal::DriftText)
      .Add("TotalPointsText", &DriftPointScriptNormal::TotalPointsText)
      .Add("DriftPointSound", &DriftPointScriptNormal::DriftPointSound);
}

void DriftPointScriptNormal::OnActivate() {
  TotalPoints = cd::StoredSettings::Of(engine()).GetInt(kCoinsKey);
  SetActive(DriftPointSound, false);
}

void DriftPointScriptNormal::OnFrameTick() {
  if (TotalPointsText) TotalPointsText->text = std::to_string(TotalPoints);
  // Leaving here keeps a drift in progress across a pause: its score is neither paid nor cleared.
  if (time().timeScale != 1) return;

  if (cd::VehicleController::IsDriftNow) {
    SetActive(DriftPointSound, true);
    SetActive(DriftText, true);
    DriftScore = SaturatingAdd(DriftScore, DriftScoreMultiplier);
    if (Use3DText) {
      if (DriftPoints3D) DriftPoints3D->text = std::to_string(DriftScore);
    } else if (DriftPoints) {
      DriftPoints->text = "x" + std::to_string(DriftScore);
    }
    return;
  }
  SetActive(DriftText, false);
  // With a multiplier of 5, two ticks give 10 and pay nothing; three give 15 and pay 15. Pay reads
  // DriftScore, so the reset must come after it.
  if (DriftScore > kLeastPaidScore) Pay();
  SetActive(DriftPointSound, false);
  DriftScore = 0;
}

void DriftPointScriptNormal::Pay() {
  // The payment goes onto the wallet as it is stored now, not onto the copy read at activation:
  // coins picked up or won elsewhere in the level since then are kept.
  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  TotalPoints = SaturatingAdd(store.GetInt(kCoinsKey), DriftScore);
  store.SetInt(kCoinsKey, TotalPoints);
  // Adds the gain instead of copying TotalPoints, so this counter keeps any difference from the
  // wallet.
  TPScontrol::Coins = SaturatingAdd(TPScontrol::Coins, DriftScore);
}
