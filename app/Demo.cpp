/*
 * Plays a scripted session as a state machine that advances at most one stage per frame. Step adds
 * up real time, waits for a scene or a panel to appear, then calls the operations behind the
 * game's buttons by name and moves on. Both highway runs share one branch and differ only in what
 * follows the crash. The print helpers read the labels from the scene by path, so the output is
 * what the panels hold at that moment.
 */
#include "app/Demo.h"

#include <cstdio>

#include "app/Game.h"
#include "platform/core/Operations.h"
#include "platform/ui/Label.h"

namespace {

constexpr int kMenu = 1;
constexpr int kPlateHighway = 2;
constexpr double kLongestRun = 900;  // game seconds; a run that never crashes ends the demo

std::string Text(cd::Engine& engine, const std::string& path) {
  cd::GameObject* o = engine.FindPath(path);
  cd::Label* l = o ? o->GetComponent<cd::Label>() : nullptr;
  // A wrong path or an object without a label shows up in the output as "(missing ...)" instead of
  // stopping the demo.
  return l ? l->text : std::string("(missing ") + path + ")";
}

bool Active(cd::Engine& engine, const std::string& path) {
  cd::GameObject* o = engine.FindPath(path);
  return o && o->ActiveInScene();
}

}  // namespace

void Demo::PrintCrashPanel(Game& game, const char* which) {
  cd::Engine& e = game.engine;
  const std::string box = "/Canvas/CrashPanel/Box/";
  std::printf("demo: %s crash panel\n", which);
  std::printf("demo:   %s\n", Text(e, box + "TimeTaken").c_str());
  std::printf("demo:   TOP SPEED %s%s\n", Text(e, box + "TopSpeed").c_str(),
              Active(e, box + "NewHighSpeed") ? "  (NEW TOP SPEED!)" : "");
  std::printf("demo:   DISTANCE %s%s\n", Text(e, box + "Distance").c_str(),
              Active(e, box + "NewHigh") ? "  (NEW RECORD!)" : "");
  std::printf("demo:   %s\n", Text(e, box + "HighestDistance").c_str());
  std::printf("demo:   %s\n", Text(e, box + "Usage").c_str());
  std::fflush(stdout);
}

void Demo::PrintStats(Game& game) {
  cd::Engine& e = game.engine;
  const std::string box = "/Canvas/Stats/Box/";
  std::printf("demo: statistics panel\n");
  std::printf("demo:   LONGEST RUN     %s\n", Text(e, box + "HighestDistance").c_str());
  std::printf("demo:   TOTAL DISTANCE  %s\n", Text(e, box + "TotalDistance").c_str());
  std::printf("demo:   TOP SPEED       %s\n", Text(e, box + "HighestSpeed").c_str());
  std::fflush(stdout);
}

bool Demo::Step(Game& game) {
  cd::Engine& e = game.engine;
  waited_ += e.time.realStep;
  switch (stage_) {
    case Stage::Startup:
      if (e.SceneIndex() == kMenu) {
        stage_ = Stage::Menu;
        // Restarts the wait, so the menu's 1.5 s count from its arrival and not from the program
        // start.
        waited_ = 0;
      }
      break;
    case Stage::Menu:
      if (waited_ < 1.5) break;  // let the showroom come up, as a player would look at it
      std::printf("demo: the menu is up; starting the highway run\n");
      cd::CallOperation(e, "/Canvas/StartScreen:GameObject.SetActive(false)");
      cd::CallOperation(e, "MenuManager.SceneNumber(" + std::to_string(kPlateHighway) + ")");
      cd::CallOperation(e, "MenuManager.DriveModeWithSceneLoad(0)");
      stage_ = Stage::FirstRun;
      waited_ = 0;
      crashedFor_ = -1;
      break;
    case Stage::FirstRun:
    case Stage::SecondRun: {
      // The stage changes as soon as the load is asked for, so frames may still pass in the old
      // scene; its objects must not be taken for the highway's.
      if (e.SceneIndex() != kPlateHighway) break;
      if (Active(e, "/Canvas/CrashPanel")) {
        // The first frame with the panel sets 0 and later ones add their step. With steps of 0.5 s
        // the eighth frame reaches 3.5 and prints.
        crashedFor_ = crashedFor_ < 0 ? 0 : crashedFor_ + e.time.realStep;
        if (crashedFor_ < 3.5) break;  // the distance counts up for at most three seconds
        const bool first = stage_ == Stage::FirstRun;
        PrintCrashPanel(game, first ? "first" : "second");
        if (first) {
          std::printf("demo: continuing after a rewarded advert\n");
          cd::CallOperation(e, "CityManager.ContinueLevel");
          stage_ = Stage::SecondRun;
        } else {
          std::printf("demo: leaving for the menu\n");
          cd::CallOperation(e, "CityManager.Quit(" + std::to_string(kMenu) + ")");
          stage_ = Stage::BackInMenu;
        }
        waited_ = 0;
        // Back to -1, so the second crash is timed from its own first frame.
        crashedFor_ = -1;
      } else if (e.time.levelTime > kLongestRun) {
        // Applies to either run: a first run that never crashes skips the continue and goes
        // straight to the menu.
        std::printf("demo: no crash in %.0f s; leaving\n", kLongestRun);
        cd::CallOperation(e, "CityManager.Quit(" + std::to_string(kMenu) + ")");
        stage_ = Stage::BackInMenu;
        waited_ = 0;
      }
      break;
    }
    case Stage::BackInMenu:
      // The second counts from the call to Quit, so it can already be over when the menu appears.
      if (e.SceneIndex() != kMenu || waited_ < 1.0) break;
      if (!Active(e, "/Canvas/Stats")) {
        cd::CallOperation(e, "/Canvas/Stats:GameObject.SetActive(true)");
        // Opens the panel and leaves; printing waits for a later call that finds it active, which
        // gives its labels a frame to be filled.
        break;
      }
      PrintStats(game);
      // This call still returns true; the next one returns false and ends the demo.
      stage_ = Stage::Done;
      break;
    case Stage::Done:
      return false;
  }
  return true;
}
