#pragma once
// The parking levels of the build and the menu's parking list, for tests that play them.
#include <string>

#include "PlayedGame.h"
#include "Scripts/CityManager.h"
#include "Scripts/Challenges/ParkComplete.h"
#include "app/RouteAutopilot.h"
#include "platform/ui/Button.h"

// Scene indices of the parking levels in the build (levels/build.json), in order.
inline constexpr int kParking[] = {11, 12, 13, 14, 15};
inline constexpr int kParkingLevels = 5;

struct ParkingGame : PlayedGame {
  static constexpr const char* kList = "/Canvas/CarSelect/Levels/ParkingList";
  static constexpr const char* kWinPanel = "/Canvas/WinPanel";
  static constexpr const char* kVolume = "/ParkingSpot/Volume";

  /// From a fresh menu to the parking list, as a player taps through: the start screen (first
  /// visit only), DRIVE, PARKING.
  void OpenParkingList() {
    Open(kMenu);
    if (Shown("/Canvas/StartScreen")) Press("/Canvas/StartScreen/Play");
    Press("/Canvas/CarSelect/Car" + std::to_string(CityManager::CarSelect) + "Buttons/Play");
    Press("/Canvas/CarSelect/Levels/Box/Parking");
    Frame();  // the list's scripts start with it
  }
  /// Which level buttons of the parking list can be tapped, as "11000".
  std::string Usable() {
    std::string s;
    for (int n = 1; n <= kParkingLevels; ++n) {
      const cd::Button* b = Get<cd::Button>(std::string(kList) + "/Level" + std::to_string(n));
      s += b && b->interactable ? '1' : '0';
    }
    return s;
  }
  /// The player's car in the level on show (the one the level manager switched on).
  cd::GameObject* PlayerCar() {
    return At("/Car" + std::to_string(CityManager::CarSelect));
  }
  /// Drives the level on show with the runner's autopilot (along the level's route) until the
  /// win panel comes up and the bot has come to a stop at the end of its route, or `seconds` have
  /// passed; true if the level was won.
  bool AutopilotParks(double seconds) {
    RouteAutopilot bot;
    bool won = false;
    for (int i = 0; i < int(seconds / kStep) && !(won && bot.Arrived()); ++i) {
      bot.Drive(engine(), game->input());
      game->Frame(kStep);
      won = won || Shown(kWinPanel);
    }
    return won;
  }
};
