#pragma once
// The headless demo: what the runner plays where there is no display. It goes through the game
// as a player would, by the same buttons: the startup scene, the menu, the plate highway with the
// autopilot at the wheel, a crash, one rewarded continue, a second crash, back to the menu and
// its statistics panel. It prints what the crash panel and the statistics panel show.
#include <string>

class Game;

class Demo {
 public:
  /// Call once per frame before the frame runs; false once the demo is over.
  bool Step(Game& game);
  /// Whether the autopilot should drive now.
  bool Driving() const { return stage_ == Stage::FirstRun || stage_ == Stage::SecondRun; }

 private:
  enum class Stage { Startup, Menu, FirstRun, SecondRun, BackInMenu, Done };
  void PrintCrashPanel(Game& game, const char* which);
  void PrintStats(Game& game);

  Stage stage_ = Stage::Startup;
  double waited_ = 0;       // real seconds in the current wait
  double crashedFor_ = -1;  // real seconds the crash panel has been up, -1 while it is not
};
