#pragma once
// The game as the runner and the end-to-end tests start it: the engine with every service wired,
// and the build list as its scenes.
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/core/RunMode.h"
#include "platform/level/Level.h"

namespace cd {
class AdService;
class Audio;
class Input;
class Navigation;
class PhysicsWorld;
class StoredSettings;
class UiSystem;
class Display;
class Renderer;
class DailyRuns;
class ControlLayoutStore;
struct DriverInput;
}  // namespace cd
union SDL_Event;

struct GameOptions {
  bool headless = true;
  std::string dataDir;    // empty: the stored settings live in memory only
  std::string levelsDir;  // the folder with build.json
  unsigned long long seed = 1;
  bool vsync = true;  // in a visible window
  bool gles = false;  // an OpenGL ES 3.0 context instead of desktop OpenGL 3.3 core
  /// What the start does side by side (opening the sound device, reading the first scene and the
  /// fonts while the window opens) done one step at a time instead, so that the memory each step
  /// adds can be measured around it alone (--timings); slower to start.
  bool serialStart = false;
};

class Game {
 public:
  /// Sets everything up; `error` says why when the build list cannot be read (Ok() is false).
  explicit Game(const GameOptions& options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  /// The message of the last scene file the build refused.
  const std::string& SceneFailure() const { return sceneFailure_; }
  /// Plays this scene file as scene `index` instead of the build's, for --scene-file: each time
  /// that index loads (a restart, a continue), so the file stays the level.
  void OverrideScene(int index, std::string file) {
    if (ahead_ && ahead_->index == index) ahead_.reset();  // it was reading the build's file
    overrideIndex_ = index;
    overrideFile_ = std::move(file);
  }

  /// Starts reading scene `index`'s file on a loading thread (parsed, its sounds synthesised and
  /// meshes built) for the next time that scene loads: the runner calls it before it opens the
  /// window, so that the two overlap. The scene is the same as one loaded all on this thread,
  /// with the same messages; other scenes load as usual.
  void PrepareSceneAhead(int index);

  cd::EngineRunner engine;
  /// One frame of the game as the runner plays it, with this real step (seconds): the rule that
  /// holds the game for an advert, then the engine's frame. Tests that play the game call this
  /// rather than engine.Frame.
  void Frame(double realStep);
  cd::StoredSettings& store() { return *store_; }
  cd::Audio& audio() { return *audio_; }
  cd::Input& input() { return *input_; }
  cd::UiSystem& ui() { return *ui_; }
  cd::DailyRuns& dailyRuns() { return *dailyRuns_; }

  /// Opens the window and the renderer (in a window, or hidden for screenshots); false with an
  /// error line when no OpenGL window can be had.
  bool OpenDisplay(bool hidden, int width = 1280, int height = 720);
  cd::Display* display() { return display_.get(); }
  /// Hands one window event to the interface and the input, as the window does with its own;
  /// the runner's timed keys come in here too, headless as well.
  void FeedEvent(const SDL_Event& event);
  cd::Renderer* renderer() { return renderer_.get(); }

  /// The app leaves the screen (a phone's home button, a call, a minimised or unfocused window):
  /// a level in play is paused with its own pause button, so the pause panel waits for the
  /// player's return; all sound holds and the stored settings are written before this returns.
  /// The display calls these; the runner holds its loop still in between.
  void EnterBackground();
  /// Back on screen: the game stays as the player left it (paused in a level), and sound comes
  /// back only where nothing but the trip away had held it.
  void LeaveBackground();

 private:
  void HoldForAdverts();
  std::string ScenePath(int index) const;
  bool BuildAhead(cd::Engine& e);

  // The scene a loading thread is preparing, with the log lines it wrote meanwhile.
  struct Ahead {
    int index = -1;
    std::vector<cd::LogLine> lines;
    std::future<cd::PreparedScene> scene;
  };

  cd::RunMode mode_;
  std::unique_ptr<cd::StoredSettings> store_;
  std::unique_ptr<cd::DailyRuns> dailyRuns_;
  std::unique_ptr<cd::ControlLayoutStore> controlLayouts_;
  std::unique_ptr<cd::Audio> audio_;
  std::unique_ptr<cd::PhysicsWorld> physics_;
  std::unique_ptr<cd::Input> input_;
  std::unique_ptr<cd::DriverInput> driver_;
  std::unique_ptr<cd::Navigation> navigation_;
  std::unique_ptr<cd::UiSystem> ui_;
  std::unique_ptr<cd::Display> display_;
  std::unique_ptr<cd::Renderer> renderer_;
  cd::BuildList build_;
  std::unique_ptr<Ahead> ahead_;  // destroyed first: it waits for its thread
  bool ok_ = true;
  bool vsync_ = true;
  bool gles_ = false;
  bool serialStart_ = false;
  std::string dataDir_;
  std::string error_;
  std::string sceneFailure_;
  int overrideIndex_ = -1;
  bool soundHeldForBackground_ = false;
  std::string overrideFile_;
  bool holdingForAdvert_ = false;
  double wantedTimeScale_ = 1;  // what the game gets back when the advert closes
};
