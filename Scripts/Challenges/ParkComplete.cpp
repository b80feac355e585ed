#include "Scripts/Challenges/ParkComplete.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/storage/StoredSettings.h"

CD_REGISTER(ParkComplete);

void ParkComplete::Declare(cd::Fields<ParkComplete>& f) {
  f.Add("ParkWinPanel", &ParkComplete::ParkWinPanel);
}

void ParkComplete::OnActivate() {
  RacesCompleted = cd::StoredSettings::Of(engine()).GetInt("RaceComplete");
}

void ParkComplete::OnTriggerEnter(const cd::Contact&) {
  if (ParkWinPanel) ParkWinPanel->SetActive(true);
  const int32_t scene = engine().SceneIndex();
  if (scene < RacesCompleted) return;
  // Progress only ever grows. The copy taken at activation decides, as for the races; the store is
  // read again as well, so that a value raised since then (another finish in this scene) is
  // never lowered.
  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  const int32_t completed = scene + 1;
  if (completed > store.GetInt("RaceComplete")) store.SetInt("RaceComplete", completed);
}
