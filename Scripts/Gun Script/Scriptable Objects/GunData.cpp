/*
 * Registers the gun's data asset type and binds its field names.
 */
#include "Scripts/Gun Script/Scriptable Objects/GunData.h"

#include "platform/core/AssetType.h"

CD_REGISTER_ASSET(GunData);

// Level data can name currentAmmo too, but a gun holding the asset overwrites it with magSize on
// activation.
void GunData::Declare(cd::Fields<GunData>& f) {
  f.Add("name", &GunData::name)
      .Add("damage", &GunData::damage)
      .Add("maxDistance", &GunData::maxDistance)
      .Add("currentAmmo", &GunData::currentAmmo)
      .Add("magSize", &GunData::magSize)
      .Add("fireRate", &GunData::fireRate)
      .Add("reloadTime", &GunData::reloadTime)
      .Add("reloading", &GunData::reloading);
}
