#pragma once
// A weapon's numbers and its magazine, as a data asset of the level data:
//
//   "assets": { "Pistol": { "type": "GunData", "name": "Pistol", "damage": 10,
//                           "maxDistance": 100, "magSize": 12, "fireRate": 600,
//                           "reloadTime": 1.5 } }
//
// Guns hold it by a shared pointer, so every gun of a scene that names the same asset (and every
// spawned copy of such a gun) shares one magazine: a shot of either takes a bullet from both. The
// asset belongs to the scene that loaded it; each gun refills the magazine when it is activated.
#include <cstdint>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Fields.h"

class GunData : public cd::Asset {
 public:
  static constexpr const char* kTypeName = "GunData";

  // Settings ----------------------------------------------------------------------------------
  /// The weapon's name for people; the logic never reads it. (Asset::name, hidden here, stays the
  /// asset's key in the scene file.)
  std::string name;
  float damage = 0;       // passed to the object hit, per shot
  float maxDistance = 0;  // length of the shot ray, metres
  int32_t magSize = 0;    // bullets in a full magazine
  float fireRate = 0;     // shots per minute
  float reloadTime = 0;   // seconds of game time

  // Magazine state, shared by the guns that use this asset ----------------------------------
  int32_t currentAmmo = 0;
  bool reloading = false;

  static void Declare(cd::Fields<GunData>& f);
};
