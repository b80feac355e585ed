#pragma once
// The level manager of every driving level. Its game state carries the chosen car, the graphics
// choice and a continued run across scene loads; the level behaviour comes with the levels.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

namespace cd {
class AudioSource;
class EnterableVehicle;
}  // namespace cd

class CityManager : public cd::Component {
  CD_COMPONENT(CityManager)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, RewardedAdCounter);  // rewarded continues this run of the app; never reset
  CD_STATE(int32_t, ContinueOrNot);      // 1 while the loaded level continues a crashed run
  CD_STATE(int32_t, CarSelect);          // index of the chosen car in every scene's car lists
  CD_STATE(int32_t, ShadowSelect);       // 0 soft shadows, 1 none
  CD_STATE(cd::Ref<cd::EnterableVehicle>, CarKivstatic);  // the car the walking player starts in
  CD_STATE(bool, UseDoorSoundStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, EnterCarStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, ExitCarStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonHurt);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonDie);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream1);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream2);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream3);
  CD_STATE(cd::Ref<cd::AudioSource>, PersonScream4);
};
