#pragma once
// The menu's "Arrange controls" editor reached as a player reaches it, and fingers on it as SDL
// delivers them (positions 0..1 of a 1920x1080 screen, one id per finger).
#include <SDL.h>

#include <string>

#include "platform/ui/ControlLayout.h"
#include "platform/ui/LayoutEditor.h"
#include "tests/e2e_menu/PlayedGame.h"

struct ArrangeFixture : PlayedGame {
  static constexpr float kW = 1920, kH = 1080;
  static constexpr const char* kEditor = "/Canvas/Arrange";

  /// Starts the game (on `dataDir`, or in memory) with a screen of these metrics and opens the
  /// editor from the settings panel (choosing the steering wheel there first with `wheel`).
  void OpenEditor(const std::string& dataDir = "", cd::ScreenMetrics metrics = {},
                  bool wheel = false) {
    Restart(dataDir);
    game->ui().SetScreenMetrics(metrics);
    game->ui().Layout(int(kW), int(kH));
    Open(kMenu);
    Press("/Canvas/StartScreen/Play");
    Frame();
    Press("/Canvas/CarSelect/SettingsButton");
    Frame();
    if (wheel) Press("/Canvas/Settings/Box/Wheel");
    Press("/Canvas/Settings/Box/Arrange");
    Frame();
    ASSERT_TRUE(Shown(kEditor));
    ASSERT_FALSE(Shown("/Canvas/Settings"));
  }
  /// A new start of the app on `dataDir` (in memory when empty): the game state as at a fresh
  /// start, the stored settings and layouts as the last run left them.
  void Restart(const std::string& dataDir = "") {
    Close();
    cd::GameState::ResetAll();
    cd::VehicleController::SetControlType(0);
    Start(dataDir);
    game->ui().Layout(int(kW), int(kH));
  }
  cd::LayoutEditor& Editor() { return *Get<cd::LayoutEditor>(std::string(kEditor) + "/Surface"); }

  void Finger(Uint32 type, int id, cd::Vec2 px) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = px.x / kW;
    e.tfinger.y = px.y / kH;
    game->ui().HandleEvent(e);
  }
  void Down(int id, cd::Vec2 px) { Finger(SDL_FINGERDOWN, id, px); }
  void Move(int id, cd::Vec2 px) { Finger(SDL_FINGERMOTION, id, px); }
  void Up(int id, cd::Vec2 px) { Finger(SDL_FINGERUP, id, px); }
  /// One finger from `from` to `to` in a few moves, lifted at the end.
  void Drag(cd::Vec2 from, cd::Vec2 to, int id = 0) {
    Down(id, from);
    for (int k = 1; k <= 8; ++k) Move(id, from + (to - from) * (float(k) / 8));
    Up(id, to);
  }

  /// Where the layout puts the object at `path` now, on the 1920x1080 screen.
  cd::Rect RectOf(const std::string& path) {
    game->ui().Layout(int(kW), int(kH));
    const cd::UiRect* r = Get<cd::UiRect>(path);
    return r ? r->screenRect : cd::Rect{};
  }
  cd::Vec2 CentreOf(const std::string& path) { return RectOf(path).Centre(); }
};

inline bool Overlaps(const cd::Rect& a, const cd::Rect& b) {
  return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f &&
         b.min.y < a.max.y - 0.5f;
}
