#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (or an OpenGL ES 3.0 one, as
// phones have), its events, and pictures of what it shows. Headless runs never open one; nothing
// else of the platform needs it.
//
//   cd::DisplayOptions o;           // 1280x720 "Citydrive", vsync
//   o.hidden = true;                // for screenshots (SDL_VIDEODRIVER=offscreen or Xvfb)
//   auto display = cd::Display::Open(o);
//   if (!display) ... run headless ...
//   while (display->PumpEvents()) { engine.Frame(dt); }   // the renderer presents
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace cd {

struct DisplayOptions {
  int width = 1280;  // drawable size asked for, in pixels
  int height = 720;
  std::string title = "Citydrive";
  bool vsync = true;
  bool hidden = false;  // no visible window: for screenshots and tests
  bool resizable = true;
  /// A depth buffer of the window's own. Only a scene drawn straight into the window needs it; one
  /// drawn into a framebuffer of the renderer (for the edge pass or for multisampling) leaves it
  /// unused, a screen's worth of memory on a CPU rasteriser.
  bool depth = true;
  // An OpenGL ES 3.0 context instead of desktop OpenGL 3.3 core; phones have nothing else.
#ifdef __ANDROID__
  bool gles = true;
#else
  bool gles = false;
#endif
};

class Display {
 public:
  /// Opens the window and its GL context; nullptr (after one error line saying why) when there is
  /// no video device or no OpenGL 3.3 (OpenGL ES 3.0 with `gles`). Logs one information line
  /// naming the context the driver gave.
  static std::unique_ptr<Display> Open(const DisplayOptions& options = {});
  /// Call before any other thread starts. A CPU rasteriser (Mesa's llvmpipe) shades on as many
  /// threads as there are cores, and the game's thread, which sets up every draw for it, then
  /// waits for a core behind them: this leaves it one. A count the environment already gives
  /// stands; other drivers ignore it.
  static void LeaveACoreForTheGame();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Events ----------------------------------------------------------------------------------
  /// Reads every pending event, hands each to the listeners in the order they were added and
  /// tracks the background state. Returns false once the window has been closed (or SDL_QUIT).
  bool PumpEvents();
  /// Input and the UI see every SDL event through this. Listeners live as long as the display.
  void AddEventListener(std::function<void(const SDL_Event&)> listener);
  /// True while the window is minimised, has lost focus, or the app was sent to the background.
  bool InBackground() const { return minimised_ || !focused_ || appBackground_; }
  /// Called with true when the window goes to the background and false when it comes back, so
  /// the runner can pause the game and its sound, write the stored settings and hold the loop
  /// still. The app events (SDL_APP_WILLENTERBACKGROUND and the rest) reach it while SDL is still
  /// sending them, before SDL_PushEvent returns: a phone may stop or end the process right after,
  /// so waiting for the next PumpEvents would be too late. Window events (minimise, focus) arrive
  /// through PumpEvents.
  std::function<void(bool inBackground)> onBackground;

  // Frames ----------------------------------------------------------------------------------
  /// Shows the frame drawn since the last call.
  void Present();
  /// Drawable size in pixels (follows resizes).
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// The last drawn frame as RGBA rows, top row first (Width()*Height()*4 bytes). Reads the
  /// framebuffer set with SetReadFramebuffer (the renderer's, which stays valid after Present),
  /// or the back buffer before Present when none is set.
  bool ReadPixels(std::vector<uint8_t>& rgba);
  /// Writes the last drawn frame to a PNG file; false (after an error line) if it cannot.
  bool SaveScreenshot(const std::string& pngPath);
  /// The renderer names the framebuffer that holds its finished frame (0 for the window's own).
  void SetReadFramebuffer(unsigned framebuffer) { readFramebuffer_ = framebuffer; }
  /// A hidden window is there for pictures: its frames are read back after they were presented.
  bool Hidden() const { return hidden_; }
  /// Whether the window got a depth buffer of its own (see DisplayOptions::depth).
  bool HasDepth() const { return hasDepth_; }

  SDL_Window* Window() const { return window_; }
  void* GLContext() const { return context_; }
  /// True when the context is OpenGL ES (whatever was asked: a phone's driver has nothing else).
  bool Gles() const { return gles_; }
  /// The driver's GL_VERSION text, such as "OpenGL ES 3.2 Mesa 22.3.6".
  const std::string& GlVersion() const { return glVersion_; }
  /// "#version 330 core" when the current context is desktop OpenGL, "#version 300 es" when it
  /// is OpenGL ES: the renderer prepends it to every shader, and the UI's GL backend wants the
  /// same line. Asks the context current on this thread, so it holds for whichever display drew.
  static const char* GlslVersionLine();

 private:
  Display() = default;
  void SetBackground(bool minimised, bool focused, bool app);
  static int AppEventWatch(void* self, SDL_Event* event);
  void ServeAppRequest();
  void RefreshSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::vector<std::function<void(const SDL_Event&)>> listeners_;
  int width_ = 0;
  int height_ = 0;
  unsigned readFramebuffer_ = 0;
  bool minimised_ = false;
  bool focused_ = true;
  bool appBackground_ = false;
  bool closed_ = false;
  bool hidden_ = false;
  bool gles_ = false;
  bool hasDepth_ = true;
  std::string glVersion_;
  unsigned long ownerThread_ = 0;  // SDL_threadID of the thread that opened the display
  // SDL 2.26 sends the app events on the game's thread (on Android from inside its event pump).
  // Should one come on another thread, it is served on the owner's thread at its next
  // PumpEvents.
  std::mutex requestMutex_;
  int appRequest_ = -1;  // -1 none, 0 foreground, 1 background
};

/// Saves what `display` shows to a PNG file (the runner's --screenshot). False on failure.
bool SaveScreenshot(Display& display, const std::string& pngPath);

/// Writes RGBA rows (top row first) to a PNG; false (after an error line) if the file cannot be
/// written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace cd
