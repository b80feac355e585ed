/*
 * Either kind of contact leads to Crash, which takes the distance and top speed from the level
 * manager, stores a speed record at once and starts two routines that run side by side. One stops
 * game time; the other counts on real time, so it carries on through the freeze and stores the
 * distance records when it ends. The Crashed flag spans that whole stretch and keeps further
 * contacts out. Activation has to come first, because it loads the stored totals that the count-up
 * adds to and compares with.
 */
#include "Scripts/Highway/CarCrash.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "Scripts/CityManager.h"
#include "Scripts/Format.h"
#include "Scripts/PlayerTime.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

CD_REGISTER(CarCrash);

namespace {

constexpr const char* kHighSpeedKey = "HighSpeed";
constexpr const char* kTotalDistanceKey = "TotalDistance";
constexpr const char* kHighestDistanceKey = "RunnerHighestDistance";

// Adds in 64 bits, so a huge lifetime total stops at the int32 limit instead of overflowing:
// 2147483600 + 100 gives 2147483647.
int32_t ClampedSum(int32_t a, int32_t b) {
  return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

void SetText(const cd::Ref<cd::Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace

void CarCrash::Declare(cd::Fields<CarCrash>& f) {
  f.Add("CrashPanel", &CarCrash::CrashPanel)
      .Add("TimeTaken", &CarCrash::TimeTaken)
      .Add("DistanceTravelled", &CarCrash::DistanceTravelled)
      .Add("HighestDistanceText", &CarCrash::HighestDistanceText)
      .Add("NewHigh", &CarCrash::NewHigh)
      .Add("CrashSound", &CarCrash::CrashSound)
      .Add("CoinBuilder", &CarCrash::CoinBuilder)
      .Add("HighestSpeedText", &CarCrash::HighestSpeedText)
      .Add("NewHighSpeed", &CarCrash::NewHighSpeed);
}

// Rules -----------------------------------------------------------------------------------------

bool CarCrash::IsCrashName(std::string_view name) {
  // The whole name must match, case included: "AIcar 2" would not end the run.
  return name == "AIcar" || name == "AIbike" || name == "Fence";
}

std::string CarCrash::TimeTakenText(int32_t minutes, int32_t seconds) {
  const std::string m = std::to_string(minutes), s = std::to_string(seconds);
  if (minutes != 0 && seconds != 0) return "Time Taken: " + m + " minutes " + s + " seconds";
  if (minutes != 0) return "Time Taken: " + m + " minutes";
  return "Time Taken: " + s + " seconds";
}

// 100 m would give 0.2 s and is raised to 0.5, 1000 m gives 2 s, and 5000 m is cut from 10 s to 3.
// The lower bound also keeps the count-up from dividing by zero.
float CarCrash::CountDuration(float distance) {
  return std::clamp(distance / 500.f, 0.5f, 3.f);
}

float CarCrash::ParseDistance(const std::string& text) {
  if (text.find('M') == std::string::npos) return 0;
  std::string number = text;
  for (size_t at; (at = number.find(" M")) != std::string::npos;) number.erase(at, 2);
  // The label is written by our own formatter ("%.1f" style, a point for the decimals), so it
  // is read back without the locale.
  const char* first = number.data();
  const char* last = first + number.size();
  while (first < last && *first == ' ') ++first;
  float value = 0;
  // from_chars accepts no leading blanks, hence the skip above, and stops at the first character
  // that cannot belong to the number. "52.3 M" arrives here as "52.3"; "12M", which has no blank
  // to match, still reads as 12.
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end == first) {
    cd::Log::Error("CarCrash: the distance label reads \"" + text +
                   "\", which is not a distance; the run counts 0.");
    return 0;
  }
  return value;
}

// The crash --------------------------------------------------------------------------------------

void CarCrash::OnActivate() {
  cityManager = engine().FindInActiveScene<CityManager>();
  if (!cityManager) cd::Log::Error("CityManager not found in the scene!");
  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  HighestDistance = store.GetInt(kHighestDistanceKey);
  TotalDistance = store.GetInt(kTotalDistanceKey);
  if (NewHighSpeed) NewHighSpeed->SetActive(false);
}

void CarCrash::OnTriggerEnter(const cd::Contact& c) {
  if (IsCrashName(c.otherName)) Crash();
}

void CarCrash::OnCollision(const cd::Contact& c) {
  if (IsCrashName(c.otherName)) Crash();
}

void CarCrash::StopAllSoundsExcept(cd::AudioSource* exception1, cd::AudioSource* exception2) {
  if (cd::Audio* audio = cd::Audio::Of(engine())) audio->SetPaused(true);
  std::vector<cd::AudioSource*> sources;
  engine().FindComponents(sources);
  for (cd::AudioSource* s : sources) {
    const bool spared = s == exception1 || s == exception2;
    // Clearing the flag on the other sources matters as much as setting it on the two: one that
    // already ignored the pause would otherwise play on.
    s->ignorePause = spared;
    if (spared && !s->IsPlaying()) s->Play();
  }
}

void CarCrash::Crash() {
  // One crash per run: a second touch in the quarter second before the freeze would otherwise
  // start a second count-up and add the distance to "TotalDistance" twice.
  if (Crashed) return;
  StopAllSoundsExcept(CrashSound.get(), CoinBuilder.get());
  if (CrashSound) CrashSound->Play();
  if (CrashPanel) CrashPanel->SetActive(true);
  SetText(TimeTaken, TimeTakenText(PlayerTime::CurrentMinutes, PlayerTime::CurrentSeconds));
  Crashed = true;

  // Zeroed first, so that a crash with no level manager counts 0 rather than the figures of an
  // earlier crash.
  finalDistance = 0;
  highestSpeedAtCrash = 0;
  if (const CityManager* manager = cityManager.get()) {
    if (manager->distanceText) finalDistance = ParseDistance(manager->distanceText->text);
    highestSpeedAtCrash = manager->highestSpeed;
  }

  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  const int32_t storedSpeed = store.GetInt(kHighSpeedKey);
  SetText(HighestSpeedText, fmt_cd::F0(highestSpeedAtCrash) + " KM/H");
  // The unrounded speed is compared with a stored whole number, so 180.3 beats a stored 180.
  if (highestSpeedAtCrash > float(storedSpeed)) {
    store.SetInt(kHighSpeedKey, fmt_cd::StoredRound(highestSpeedAtCrash));
    if (NewHighSpeed) NewHighSpeed->SetActive(true);
  }

  StartRoutine(StopTimeCrash());
  StartRoutine(UpdateDistanceCounter());
}

cd::Routine CarCrash::StopTimeCrash() {
  // Waits on real time, so the delay stays a quarter second whatever the time scale is.
  co_await cd::WaitReal{0.25};
  engine().time.timeScale = 0;
}

cd::Routine CarCrash::UpdateDistanceCounter() {
  const float start = 0;
  const float duration = CountDuration(finalDistance);
  float elapsed = 0;
  if (CoinBuilder && !CoinBuilder->IsPlaying()) CoinBuilder->Play();
  while (elapsed < duration) {
    // Game steps would stay at zero once the freeze sets in and the loop would never end, so real
    // steps are summed. For 1000 m the duration is 2 s, and 0.5 s in the label shows 250 M; the
    // clamp stops a long last frame from passing the final distance.
    elapsed += float(time().realStep);
    const float value = start + (finalDistance - start) * std::clamp(elapsed / duration, 0.f, 1.f);
    DistCounter = fmt_cd::StoredRound(value);
    SetText(DistanceTravelled, std::to_string(DistCounter) + " M");
    co_await cd::NextFrame{};
  }
  DistCounter = fmt_cd::StoredRound(finalDistance);
  SetText(DistanceTravelled, std::to_string(DistCounter) + " M");
  ContinueDistance = finalDistance;
  if (CoinBuilder) CoinBuilder->Stop();

  cd::StoredSettings& store = cd::StoredSettings::Of(engine());
  // Both distance records are written only after the count-up, so a routine stopped before this
  // point leaves them as they were.
  TotalDistance = ClampedSum(TotalDistance, fmt_cd::StoredRound(finalDistance));
  store.SetInt(kTotalDistanceKey, TotalDistance);
  // A run that only equals the record takes the other branch and shows the old figure without the
  // badge.
  if (finalDistance > float(HighestDistance)) {
    store.SetInt(kHighestDistanceKey, fmt_cd::StoredRound(finalDistance));
    SetText(HighestDistanceText, "Highest Distance: " + fmt_cd::F0(finalDistance) + " M");
    if (NewHigh) NewHigh->SetActive(true);
  } else {
    SetText(HighestDistanceText, "Highest Distance: " + std::to_string(HighestDistance) + " M");
  }
  // Cleared last, so no new crash can start while this routine is still using finalDistance and
  // the totals.
  Crashed = false;
}
