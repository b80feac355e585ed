#pragma once
// The highway crash and its records. On the player's car: when the car touches an object named
// "AIcar", "AIbike" or "Fence", the level falls silent but for two sounds, the crash panel shows
// the time taken, the top speed and a distance that counts up from 0, the game freezes a quarter
// second later, and the lifetime distance, the longest run and the top speed are stored.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

namespace cd {
class AudioSource;
class Label;
}  // namespace cd
class CityManager;

class CarCrash : public cd::Component {
  CD_COMPONENT(CarCrash)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> CrashPanel;
  cd::Ref<cd::Label> TimeTaken;
  cd::Ref<cd::Label> DistanceTravelled;  // the count-up, "1234 M"
  cd::Ref<cd::Label> HighestDistanceText;
  cd::Ref<cd::GameObject> NewHigh;  // new longest-run badge
  cd::Ref<cd::AudioSource> CrashSound;
  cd::Ref<cd::AudioSource> CoinBuilder;  // plays under the count-up
  cd::Ref<cd::Label> HighestSpeedText;   // optional
  cd::Ref<cd::GameObject> NewHighSpeed;  // optional: new top-speed badge

  // Working values ------------------------------------------------------------------------------
  int32_t HighestDistance = 0;    // "RunnerHighestDistance" as read on activation
  int32_t TotalDistance = 0;      // "TotalDistance" as read on activation, then with this run added
  bool Crashed = false;           // from the crash until the count-up has finished
  int32_t DistCounter = 0;        // the whole number the count-up shows
  float finalDistance = 0;        // metres, from the level manager's distance label at the crash
  float highestSpeedAtCrash = 0;  // km/h, the level manager's top speed at the crash
  cd::Ref<CityManager> cityManager;

  // Rules -------------------------------------------------------------------------------------
  /// True for exactly the object names that end a run: "AIcar", "AIbike", "Fence".
  static bool IsCrashName(std::string_view name);
  /// "Time Taken: 2 minutes 5 seconds", "Time Taken: 1 minutes", "Time Taken: 0 seconds".
  static std::string TimeTakenText(int32_t minutes, int32_t seconds);
  /// Seconds of real time the count-up lasts: distance / 500, held to 0.5..3.
  static float CountDuration(float distance);
  /// The level manager's distance label ("52.3 M") as a number; 0 when the text has no "M" or
  /// no number is left once every " M" is taken out.
  static float ParseDistance(const std::string& text);

  /// Pauses the global audio, then lets only `exception1` and `exception2` of the sources on
  /// active objects play through the pause (starting them if they are not playing).
  void StopAllSoundsExcept(cd::AudioSource* exception1, cd::AudioSource* exception2);

  void OnActivate() override;
  void OnTriggerEnter(const cd::Contact& c) override;
  /// Traffic bodies may be solid rather than triggers, so a collision with a crash name ends the
  /// run just as a trigger contact does.
  void OnCollision(const cd::Contact& c) override;
  static void Declare(cd::Fields<CarCrash>& f);

  // Game state --------------------------------------------------------------------------------
  CD_STATE(float, ContinueDistance);  // metres of earlier attempts of a continued run; never reset

 private:
  void Crash();
  /// Freezes the game a quarter second of real time after the crash.
  cd::Routine StopTimeCrash();
  /// Counts the distance up on real time, then stores the records.
  cd::Routine UpdateDistanceCounter();
};
