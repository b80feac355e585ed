/*
 * Reads three whole-number records from the stored settings at activation and writes them, with
 * their units, into labels. Nothing refreshes them afterwards, so a record stored while the panel
 * is open shows only at the next activation.
 */
#include "Scripts/MenuStats.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

CD_REGISTER(MenuStats);

void MenuStats::Declare(cd::Fields<MenuStats>& f) {
  f.Add("HighestDistanceText", &MenuStats::HighestDistanceText)
      .Add("HighestSpeedText", &MenuStats::HighestSpeedText)
      .Add("TotalDistanceText", &MenuStats::TotalDistanceText);
}

void MenuStats::OnActivate() {
  const cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  HighestDistance = store.GetInt("RunnerHighestDistance");
  TotalDistance = store.GetInt("TotalDistance");
  HighestSpeed = store.GetInt("HighSpeed");
  // An unset label is skipped, but its record has still been read into the working value.
  if (HighestDistanceText) HighestDistanceText->text = std::to_string(HighestDistance) + " M";
  if (TotalDistanceText) TotalDistanceText->text = std::to_string(TotalDistance) + " M";
  if (HighestSpeedText) HighestSpeedText->text = std::to_string(HighestSpeed) + " KM/H";
}
