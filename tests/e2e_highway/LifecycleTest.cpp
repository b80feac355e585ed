// Leaving the app mid-run, as a phone does it (the home button, a call) or a desktop window that
// loses the focus: the run stops where it is, the sound holds, the progress is on disk before the
// app lets go of the screen, and the player comes back to the pause panel, not to a car that
// drove on alone.
#include <SDL.h>

#include "platform/app_platform/Display.h"
#include "platform/audio/Audio.h"
#include "platform/render/Renderer.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace e2e {
namespace {

struct Lifecycle : PlayFixture {
  void SetUp() override {
    PlayFixture::SetUp();
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, 320, 180))
        << "no OpenGL window (the test environment sets SDL_VIDEODRIVER=offscreen)";
    engine().RemoveSubsystem(game->renderer());  // nothing here needs pictures
  }
  void TearDown() override {
    if (game && game->renderer()) engine().AddSubsystem(game->renderer());
    PlayFixture::TearDown();
  }
  void PushApp(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(game->display()->Window());
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  /// What the data folder holds now, read the way the next start of the app reads it.
  int OnDisk(const char* key) { return cd::StoredSettings::Open(dataDir.string())->GetInt(key); }
};

TEST_F(Lifecycle, LeavingMidRunPausesWritesDownAndComesBackToThePausePanel) {
  const struct {
    const char* way;
    bool app;  // a phone's app event, else the desktop window's focus
  } ways[] = {{"the app goes to the background", true}, {"the window loses the focus", false}};
  int coins = 500;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_TRUE(engine().LoadSceneNow(kPlateHighway));
    botDrives = true;
    Run(120);
    ASSERT_EQ(engine().time.timeScale, 1);
    ASSERT_FALSE(game->audio().IsPaused());
    ASSERT_FALSE(Active("/Canvas/PausePanel"));
    coins += 100;
    store().SetInt("coins", coins);  // changed since the last frame's commit
    ASSERT_EQ(store().PendingCount(), 1u);

    if (w.app) {
      // A phone may stop the process as soon as the event has been handed over: everything must
      // be done by then, with no frame and no PumpEvents in between.
      PushApp(SDL_APP_WILLENTERBACKGROUND);
    } else {
      PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
      EXPECT_TRUE(game->display()->PumpEvents());
    }
    EXPECT_EQ(engine().time.timeScale, 0);
    EXPECT_TRUE(game->audio().IsPaused());
    EXPECT_EQ(store().PendingCount(), 0u);
    EXPECT_EQ(OnDisk("coins"), coins);
    EXPECT_TRUE(game->display()->InBackground());

    if (w.app) PushApp(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_TRUE(game->display()->PumpEvents());
    const std::string distance = Text("/Canvas/DistanceBox/Distance");
    if (w.app) {
      PushApp(SDL_APP_WILLENTERFOREGROUND);
      PushApp(SDL_APP_DIDENTERFOREGROUND);
    } else {
      PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    EXPECT_TRUE(game->display()->PumpEvents());
    EXPECT_FALSE(game->display()->InBackground());
    Run(60);
    EXPECT_TRUE(Active("/Canvas/PausePanel")) << "the player comes back to the pause panel";
    EXPECT_EQ(engine().time.timeScale, 0);
    EXPECT_TRUE(game->audio().IsPaused());
    EXPECT_EQ(Text("/Canvas/DistanceBox/Distance"), distance) << "the car drove on by itself";

    Tap("/Canvas/PausePanel/Box/Resume");
    Run(2);
    EXPECT_EQ(engine().time.timeScale, 1);
    EXPECT_FALSE(game->audio().IsPaused());
  }
}

TEST_F(Lifecycle, TheMenuHoldsItsSoundOnlyWhileAway) {
  ASSERT_TRUE(engine().LoadSceneNow(kMenu));
  Run(30);
  store().SetInt("coins", 42);
  PushApp(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_TRUE(game->audio().IsPaused());
  EXPECT_EQ(OnDisk("coins"), 42);
  PushApp(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_TRUE(game->display()->PumpEvents());
  EXPECT_FALSE(game->audio().IsPaused()) << "the menu has no pause panel to come back to";
  EXPECT_EQ(engine().time.timeScale, 1);
}

}  // namespace
}  // namespace e2e
