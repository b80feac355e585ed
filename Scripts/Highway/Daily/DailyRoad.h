#pragma once
// The daily road: the pooled highway with its road and traffic drawn from the day, the same for
// every player on the same day. The run is recorded (the car's pose ten times a second of game
// time); the day's best run is kept, and the next attempt that day races its ghost, a see-through
// car that passes through everything, with the gap to it on the screen. The crash panel shows the
// day's best and the best ever. A week of days is kept.
//
// Sits on the first object of the pooled highway, so that its activation seeds the random source
// before anything else of the level draws from it. Off the daily road (Day empty) it does
// nothing, and the level plays exactly as it always does.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"
#include "platform/storage/RunTrack.h"

namespace cd {
class Label;
class VehicleController;
}  // namespace cd

class DailyRoad : public cd::Component {
  CD_COMPONENT(DailyRoad)

  // Game state --------------------------------------------------------------------------------
  /// The day being played as YYYY-MM-DD, or empty off the daily road. Written by the menu's
  /// daily road button (DailyRoadButton) and the runner's --daily; kept across the level's
  /// restarts and continues; cleared when the menu comes back.
  CD_STATE(std::string, Day);

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> GhostPrefab;  // template of the ghost car: see-through, no colliders
  cd::Ref<cd::Label> GapText;           // the gap to the ghost, "+12.4 M"
  cd::Ref<cd::GameObject> GapPanel;     // holds GapText; shown while there is a ghost
  cd::Ref<cd::GameObject> CrashPanel;   // the run ends when it shows
  cd::Ref<cd::Label> DayBestText;       // on the crash panel
  cd::Ref<cd::Label> LifetimeBestText;  // on the crash panel
  std::vector<cd::Ref<cd::GameObject>> DailyOnly;  // shown on the daily road only
  int32_t KeepDays = 7;  // days of runs kept: the day played and those before

  // Working values ------------------------------------------------------------------------------
  int32_t dayNumber = 0;                   // days since 1970-01-01 of Day
  std::vector<cd::PoseSample> track;       // this attempt so far
  std::vector<cd::PoseSample> ghostTrack;  // the day's best when the level started; may be empty
  double runTime = 0;                      // game seconds since the first sample
  bool recording = false;
  bool finished = false;  // the crash has been seen and the run kept or not
  cd::Ref<cd::GameObject> ghost;
  cd::Ref<cd::VehicleController> car;
  std::string gapShown;  // what GapText says, to change it only when it moves

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<DailyRoad>& f);

  /// The sample of the car as it stands now.
  static cd::PoseSample PoseOf(const cd::GameObject& car, float speedKmh);
  /// The stored-settings key of the best distance ever driven on a daily road (whole metres).
  static constexpr const char* kBestEverKey = "DailyBestDistance";

 private:
  void Record();
  void MoveGhost();
  void Finish();
};

/// On the main menu: the daily road button's first call. Chooses today's road; the button then
/// loads the pooled highway. The menu's activation leaves the daily road, so the other highway
/// buttons play the usual road.
class DailyRoadButton : public cd::Component {
  CD_COMPONENT(DailyRoadButton)

  void ChooseToday();
  void OnActivate() override;
  static void Declare(cd::Fields<DailyRoadButton>& f);
};
