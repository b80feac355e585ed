#include "Scripts/Highway/Daily/DailyRoad.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Format.h"
#include "Scripts/Highway/Daily/DailyDate.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/DailyRuns.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(DailyRoad);
CD_REGISTER(DailyRoadButton);

namespace {

constexpr double kSampleSlack = 1e-9;  // sixty steps of 1/60 s add up to a hair under a second

}  // namespace

void DailyRoad::Declare(cd::Fields<DailyRoad>& f) {
  f.Add("GhostPrefab", &DailyRoad::GhostPrefab)
      .Add("GapText", &DailyRoad::GapText)
      .Add("GapPanel", &DailyRoad::GapPanel)
      .Add("CrashPanel", &DailyRoad::CrashPanel)
      .Add("DayBestText", &DailyRoad::DayBestText)
      .Add("LifetimeBestText", &DailyRoad::LifetimeBestText)
      .Add("DailyOnly", &DailyRoad::DailyOnly)
      .Add("KeepDays", &DailyRoad::KeepDays);
}

cd::PoseSample DailyRoad::PoseOf(const cd::GameObject& o, float speedKmh) {
  const cd::Vec3 p = o.Position();
  const cd::Vec3 f = o.Forward();
  return {p.x, p.y, p.z, float(std::atan2(f.x, f.z) * 180.0 / M_PI), speedKmh};
}

void DailyRoad::OnActivate() {
  if (Day.empty()) return;
  int days = 0;
  if (!daily::ParseDay(Day, days)) {
    cd::Log::Error("DailyRoad: \"" + Day +
                   "\" is not a day (YYYY-MM-DD); the usual road is played.");
    Day.clear();
    return;
  }
  dayNumber = days;
  // Before anything else of the level draws: the day's road and traffic follow from here.
  engine().random.Seed(daily::SeedOf(days));

  cd::DailyRuns& runs = cd::DailyRuns::Of(engine());
  runs.DropBefore(daily::FormatDay(days - (KeepDays - 1)));
  for (const auto& o : DailyOnly)
    if (o) o->SetActive(true);
  if (const cd::DailyRuns::Run* best = runs.Best(Day)) ghostTrack = best->track;
  if (!ghostTrack.empty() && GhostPrefab) {
    const cd::PoseSample& s = ghostTrack.front();
    ghost = engine().Spawn(*GhostPrefab, {s.x, s.y, s.z}, cd::EulerDegrees({0, s.heading, 0}));
  }
  if (GapPanel) GapPanel->SetActive(bool(ghost));
  track.reserve(size_t(20 * 60 / cd::kSampleInterval));  // twenty minutes before any regrowth
  cd::Log::Info("Daily road " + Day +
                (ghostTrack.empty() ? ": no run yet today." : ": racing the day's best."));
}

void DailyRoad::OnFrameTick() {
  if (Day.empty() || finished) return;
  if (!car) car = engine().FindInActiveScene<cd::VehicleController>();
  if (!car) return;
  if (CrashPanel && CrashPanel->ActiveInScene()) {
    Finish();
    return;
  }
  Record();
  MoveGhost();
}

void DailyRoad::Record() {
  if (!recording) {
    recording = true;
    runTime = 0;
    track.push_back(PoseOf(car->gameObject(), car->Speed()));
    return;
  }
  runTime += time().gameStep;
  // One sample per tenth of a second of game time, taken on the first frame at or after it.
  while (double(track.size()) * cd::kSampleInterval <= runTime + kSampleSlack)
    track.push_back(PoseOf(car->gameObject(), car->Speed()));
}

void DailyRoad::MoveGhost() {
  cd::GameObject* g = ghost.get();
  if (!g || ghostTrack.empty()) return;
  const cd::PoseSample s = cd::PoseAt(ghostTrack, runTime);
  const bool over = runTime > double(ghostTrack.size() - 1) * cd::kSampleInterval;
  // Once its run is over the ghost leaves the road; the gap then counts to where it ended.
  if (g->ActiveSelf() == over) g->SetActive(!over);
  if (!over) g->SetPositionAndRotation({s.x, s.y, s.z}, cd::EulerDegrees({0, s.heading, 0}));
  if (!GapText) return;
  // Sample against sample, the same tenth of a second into both runs: a run driven exactly as
  // the ghost's shows no gap at all.
  const cd::PoseSample& there = ghostTrack[std::min(track.size(), ghostTrack.size()) - 1];
  const double gap =
      double(track.back().z - track.front().z) - double(there.z - ghostTrack.front().z);
  std::string text = daily::GapText(gap);
  if (text != gapShown) {
    gapShown = std::move(text);
    GapText->text = gapShown;
  }
}

void DailyRoad::Finish() {
  finished = true;
  if (ghost) ghost->SetActive(false);
  if (track.empty()) return;
  track.push_back(PoseOf(car->gameObject(), car->Speed()));  // where the run ended
  const float distance = track.back().z - track.front().z;
  cd::DailyRuns& runs = cd::DailyRuns::Of(engine());
  const cd::DailyRuns::Run* best = runs.Best(Day);
  float dayBest = best ? best->distance : distance;
  if (!best || distance > best->distance) {
    dayBest = distance;
    runs.Keep(Day, {distance, track});
    cd::Log::Info("Daily road " + Day + ": a new best of " + fmt_cd::F0(distance) + " M kept (" +
                  std::to_string(track.size()) + " samples).");
  }
  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  const int32_t dayBestMetres = fmt_cd::StoredRound(dayBest);
  if (dayBestMetres > store.GetInt(kBestEverKey)) store.SetInt(kBestEverKey, dayBestMetres);
  if (DayBestText) DayBestText->text = std::to_string(dayBestMetres) + " M";
  if (LifetimeBestText) LifetimeBestText->text = std::to_string(store.GetInt(kBestEverKey)) + " M";
}

void DailyRoadButton::Declare(cd::Fields<DailyRoadButton>& f) {
  f.Op("ChooseToday", &DailyRoadButton::ChooseToday);
}

void DailyRoadButton::OnActivate() {
  DailyRoad::Day.clear();
}

void DailyRoadButton::ChooseToday() {
  DailyRoad::Day = daily::Today();
}
