#include "Scripts/Challenges/ParkLevelCheck.h"

#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"

CD_REGISTER(ParkLevelCheck);

void ParkLevelCheck::Declare(cd::Fields<ParkLevelCheck>& f) {
  f.Add("LevelBTN", &ParkLevelCheck::LevelBTN);
}

void ParkLevelCheck::OnActivate() {
  // Wide arithmetic: a damaged store may hold the smallest integer, and one less must not wrap.
  const int64_t completed =
      int64_t(cd::StoredSettings::Of(engine()).GetInt("RaceComplete")) - 1;
  RacesCompleted = int32_t(completed < INT32_MIN ? INT32_MIN : completed);
  for (size_t i = 0; i < LevelBTN.size(); ++i)
    if (completed >= int64_t(i) && LevelBTN[i]) LevelBTN[i]->interactable = true;
}
