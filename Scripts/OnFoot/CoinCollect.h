#pragma once
// A coin pick-up, on its trigger volume: when the walking character walks in, its value goes onto
// the on-foot coin count, the wallet is saved at once, the coin sound plays and
// ObjectToSetInactive is switched off. Nothing else that enters (the car) collects.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

/// The object name the walking character stands under in the level; pick-ups compare the whole
/// name, case-sensitive.
inline constexpr std::string_view kWalkingCharacterName = "OnFootPlayer";

class CoinCollect : public cd::Component {
  CD_COMPONENT(CoinCollect)

  // Settings ----------------------------------------------------------------------------------
  int32_t MoneyEarned = 0;  // coins
  /// Switched off on collection. Unless it is the pick-up or a parent, the pick-up stays and pays
  /// again on every new entry.
  cd::Ref<cd::GameObject> ObjectToSetInactive;

  void OnTriggerEnter(const cd::Contact& c) override;
  static void Declare(cd::Fields<CoinCollect>& f);
};
