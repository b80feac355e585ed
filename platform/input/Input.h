#pragma once
// Named virtual axes that every control feeds: on-screen pedals and joysticks, the keyboard and a
// gamepad. Scripts read them by name; each source keeps its own value and an axis reports the one
// of largest magnitude, so letting go of a key does not cancel a pedal still held on screen.
//
//   cd::Input& input = cd::Input::Of(engine());
//   if (input.Axis("CarHorn") > 0.1f) horn->Play();
//   if (input.ButtonDown("ExitCar")) ...
//
// Axes used by the game: "Throttle", "Brake", "Steering" (-1..1), "Handbrake", "CarHorn",
// "ExitCar", "Pause", "WalkNow", "Punch", "Shoot", "Horizontal"/"Vertical" (walking, -1..1),
// "LookX"/"LookY" (look per frame: mouse motion or the right stick).
//
// Keyboard (scancodes, so the letters sit where they are on any layout):
//   Up / W        Throttle +1, Vertical +1       Down / S    Brake +1, Vertical -1
//   Left / A      Steering -1, Horizontal -1     Right / D   Steering +1, Horizontal +1
//   Space         Handbrake                      H           CarHorn
//   F / Return    ExitCar (also gets in)         Esc / P     Pause
//   Left Shift    WalkNow                        right drag  LookX / LookY (0.1 per pixel)
//   Q / E         LookX -1 / +1 (turn on foot)   Space       Handbrake, Shoot
//   X             Punch
// Gamepad (SDL game controller; the first one plugged in):
//   left stick    Steering, Horizontal, Vertical (up is +1)
//   right stick   LookX, LookY (up is +1)
//   right trigger Throttle                       left trigger Brake
//   A             Handbrake                      B            CarHorn
//   Y             ExitCar                        Start        Pause
//   left shoulder WalkNow                        X            Punch
//   right shoulder Shoot
// Stick values inside a 0.15 dead zone read 0.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Subsystem.h"

union SDL_Event;

namespace cd {

// Assist: what the game holds for the player (the throttle of the drive-on-by-itself option).
enum class InputSource { Screen, Keyboard, Mouse, Gamepad, Assist, Count };

class Input : public Subsystem {
 public:
  /// A free-standing input: provide it and add it as a subsystem yourself, or just call
  /// EndFrame() by hand (tests).
  Input() = default;
  /// Provides itself on `engine` and joins its frame; both are undone by the destructor.
  explicit Input(Engine& engine);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// The input provided on `engine`. When none was provided, a process-wide one that is then
  /// provided on (and joins the frame of) `engine`.
  static Input& Of(Engine& engine);

  // Axes ------------------------------------------------------------------------------------
  /// The value of largest magnitude among the sources; 0 for an axis nothing has fed.
  float Axis(std::string_view name) const;
  /// Sets one source's value (on-screen controls and tests use the default source).
  void SetAxis(std::string_view name, float value, InputSource source = InputSource::Screen);
  /// Held: the axis is above 0.5.
  bool Button(std::string_view name) const;
  /// The axis went above 0.5 (or back down) since the end of the last frame. A press and a
  /// release within one frame report both.
  bool ButtonDown(std::string_view name) const;
  bool ButtonUp(std::string_view name) const;
  /// ButtonDown, but only once: the first caller takes the press, so a control that a press
  /// brings on screen in the same frame does not act on it again.
  bool TakeButtonDown(std::string_view name);
  /// The value of largest magnitude among the devices (keyboard, mouse, gamepad), leaving out
  /// what on-screen controls wrote: for a control that stands in for a device.
  float DeviceAxis(std::string_view name) const;
  /// Zeroes every value of one source (a gamepad unplugged, the window losing focus).
  void ReleaseAll(InputSource source);

  // Devices ---------------------------------------------------------------------------------
  /// Feeds one SDL event (keys, mouse motion, controller axes, buttons and plugging). Works
  /// without SDL initialised; controllers are opened only when SDL's controller part runs.
  void HandleEvent(const SDL_Event& event);

  /// Subsystem hook: ends the input frame (edges reset, per-frame look motion drops to 0). Call
  /// it by hand where no engine runs the frame.
  void EndFrame() override;

 private:
  struct AxisState {
    float values[static_cast<int>(InputSource::Count)] = {};
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;
  };
  AxisState& State(std::string_view name);
  const AxisState* Find(std::string_view name) const;
  void Refresh(AxisState& a);
  void KeyboardChanged();
  void GamepadAxis(int axis, float value);

  Engine* engine_ = nullptr;
  std::map<std::string, AxisState, std::less<>> axes_;
  std::map<int, bool> keysHeld_;  // scancode → held
  float mouseX_ = 0, mouseY_ = 0;
  void* controller_ = nullptr;  // SDL_GameController*
  int controllerId_ = -1;
};

}  // namespace cd
