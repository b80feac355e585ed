/*
 * Merges key, mouse, gamepad and on-screen input into named axes. SDL events go through
 * HandleEvent, which turns them into SetAxis calls for one source; SetAxis stores the value and
 * refreshes the held state and the press and release edges. Readers then see the strongest source.
 * EndFrame clears the edges and the mouse motion, so it must run once per frame, after the
 * readers.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace cd {
namespace {

struct KeyBinding {
  SDL_Scancode key;
  const char* axis;
  float value;
};

// A key may appear on several rows: Up feeds both Throttle and Vertical. Keys that oppose each
// other share an axis with opposite signs, and KeyboardChanged adds them up.
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_UP, "Throttle", 1},      {SDL_SCANCODE_W, "Throttle", 1},
    {SDL_SCANCODE_DOWN, "Brake", 1},       {SDL_SCANCODE_S, "Brake", 1},
    {SDL_SCANCODE_LEFT, "Steering", -1},   {SDL_SCANCODE_A, "Steering", -1},
    {SDL_SCANCODE_RIGHT, "Steering", 1},   {SDL_SCANCODE_D, "Steering", 1},
    {SDL_SCANCODE_UP, "Vertical", 1},      {SDL_SCANCODE_W, "Vertical", 1},
    {SDL_SCANCODE_DOWN, "Vertical", -1},   {SDL_SCANCODE_S, "Vertical", -1},
    {SDL_SCANCODE_LEFT, "Horizontal", -1}, {SDL_SCANCODE_A, "Horizontal", -1},
    {SDL_SCANCODE_RIGHT, "Horizontal", 1}, {SDL_SCANCODE_D, "Horizontal", 1},
    {SDL_SCANCODE_SPACE, "Handbrake", 1},  {SDL_SCANCODE_H, "CarHorn", 1},
    {SDL_SCANCODE_F, "ExitCar", 1},        {SDL_SCANCODE_RETURN, "ExitCar", 1},
    {SDL_SCANCODE_ESCAPE, "Pause", 1},     {SDL_SCANCODE_P, "Pause", 1},
    {SDL_SCANCODE_LSHIFT, "WalkNow", 1},   {SDL_SCANCODE_Q, "LookX", -1},
    {SDL_SCANCODE_E, "LookX", 1},          {SDL_SCANCODE_SPACE, "Shoot", 1},
    {SDL_SCANCODE_X, "Punch", 1},
};

struct ButtonBinding {
  int button;  // SDL_GameControllerButton
  const char* axis;
};

constexpr ButtonBinding kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "Handbrake"},
    {SDL_CONTROLLER_BUTTON_B, "CarHorn"},
    {SDL_CONTROLLER_BUTTON_Y, "ExitCar"},
    {SDL_CONTROLLER_BUTTON_START, "Pause"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "WalkNow"},
    {SDL_CONTROLLER_BUTTON_X, "Punch"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Shoot"},
};

constexpr float kMouseLookPerPixel = 0.1f;
constexpr float kStickDeadZone = 0.15f;

bool IsBound(SDL_Scancode key) {
  return std::any_of(std::begin(kKeys), std::end(kKeys),
                     [key](const KeyBinding& b) { return b.key == key; });
}

}  // namespace

Input::Input(Engine& engine) : engine_(&engine) {
  engine.Provide<Input>(this);
  engine.AddSubsystem(this);
}

Input::~Input() {
  if (engine_) {
    // Another Input may have been provided since, and that one must stay in place.
    if (engine_->Get<Input>() == this) engine_->Provide<Input>(nullptr);
    engine_->RemoveSubsystem(this);
  }
  if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
}

Input& Input::Of(Engine& engine) {
  if (Input* provided = engine.Get<Input>()) return *provided;
  // The fallback's engine_ stays null, so its destructor at process exit does not reach for an
  // engine that may already be gone. Engines that fall back here share one set of axes.
  static Input fallback;
  engine.Provide<Input>(&fallback);
  engine.AddSubsystem(&fallback);
  return fallback;
}

// Axes --------------------------------------------------------------------------------------

Input::AxisState& Input::State(std::string_view name) {
  // The map compares without building a string, so only the first use of a name allocates one.
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), AxisState{}).first;
  return it->second;
}

const Input::AxisState* Input::Find(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

float Input::Axis(std::string_view name) const {
  const AxisState* a = Find(name);
  if (!a) return 0;
  // The comparison is strict, so on a tie the earlier source wins: Screen at -1 and Keyboard at 1
  // give -1.
  float best = 0;
  for (float v : a->values)
    if (std::abs(v) > std::abs(best)) best = v;
  return best;
}

void Input::SetAxis(std::string_view name, float value, InputSource source) {
  // An infinity would outweigh every other source until it was replaced, so it counts as released,
  // as NaN does.
  if (!std::isfinite(value)) value = 0;
  AxisState& a = State(name);
  a.values[static_cast<int>(source)] = value;
  Refresh(a);
}

void Input::Refresh(AxisState& a) {
  float best = 0;
  for (float v : a.values)
    if (std::abs(v) > std::abs(best)) best = v;
  // The sign counts here: an axis at -1 is not held. Edges come from the merged value, so pressing
  // a second source while the first still holds the axis gives no new press.
  const bool held = best > 0.5f;
  if (held && !a.held) a.wentDown = true;
  if (!held && a.held) a.wentUp = true;
  a.held = held;
}

bool Input::Button(std::string_view name) const {
  const AxisState* a = Find(name);
  return a && a->held;
}

bool Input::ButtonDown(std::string_view name) const {
  const AxisState* a = Find(name);
  return a && a->wentDown;
}

bool Input::TakeButtonDown(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end() || !it->second.wentDown) return false;
  // The flag belongs to the axis, so ButtonDown also reads false for later callers until a new
  // press comes.
  it->second.wentDown = false;
  return true;
}

float Input::DeviceAxis(std::string_view name) const {
  const AxisState* a = Find(name);
  if (!a) return 0;
  float best = 0;
  // Assist is left out as well as Screen, so throttle the game holds for the player does not pass
  // for a device.
  for (InputSource s : {InputSource::Keyboard, InputSource::Mouse, InputSource::Gamepad})
    if (std::abs(a->values[int(s)]) > std::abs(best)) best = a->values[int(s)];
  return best;
}

bool Input::ButtonUp(std::string_view name) const {
  const AxisState* a = Find(name);
  return a && a->wentUp;
}

void Input::ReleaseAll(InputSource source) {
  for (auto& [name, a] : axes_) {
    a.values[static_cast<int>(source)] = 0;
    // Refreshing lets an axis that was held only by this source report its release in this frame.
    Refresh(a);
  }
  if (source == InputSource::Keyboard) {
    keysHeld_.clear();
    // A keyboard release also drops the mouse look. The inner call passes Mouse, so it does not
    // recurse again.
    ReleaseAll(InputSource::Mouse);
  }
  if (source == InputSource::Mouse) mouseX_ = mouseY_ = 0;
}

void Input::EndFrame() {
  // Only the edges are cleared; values and held states last until their source changes them.
  for (auto& [name, a] : axes_) a.wentDown = a.wentUp = false;
  // Mouse look is motion per frame, not a position.
  if (mouseX_ != 0 || mouseY_ != 0) {
    mouseX_ = mouseY_ = 0;
    SetAxis("LookX", 0, InputSource::Mouse);
    SetAxis("LookY", 0, InputSource::Mouse);
  }
}

// Devices -----------------------------------------------------------------------------------

void Input::KeyboardChanged() {
  std::map<std::string_view, float> sums;
  for (const KeyBinding& b : kKeys) {
    // The entry is made even when no key of the axis is down. That 0 is what releases the axis
    // when its last key goes up.
    float& sum = sums[b.axis];
    auto it = keysHeld_.find(b.key);
    if (it != keysHeld_.end() && it->second) sum += b.value;
  }
  for (const auto& [axis, sum] : sums)
    SetAxis(axis, std::clamp(sum, -1.0f, 1.0f), InputSource::Keyboard);
}

void Input::GamepadAxis(int axis, float value) {
  value = std::clamp(value, -1.0f, 1.0f);
  // Values past the dead zone are not rescaled: 0.14 becomes 0 while 0.16 stays 0.16.
  if (std::abs(value) < kStickDeadZone) value = 0;
  constexpr InputSource pad = InputSource::Gamepad;
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      SetAxis("Steering", value, pad);
      SetAxis("Horizontal", value, pad);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:  // SDL's sticks read +1 when pulled down
      SetAxis("Vertical", -value, pad);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      SetAxis("LookX", value, pad);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      SetAxis("LookY", -value, pad);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      SetAxis("Brake", std::max(0.0f, value), pad);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      SetAxis("Throttle", std::max(0.0f, value), pad);
      break;
    default:
      break;
  }
}

void Input::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode key = e.key.keysym.scancode;
      // Auto-repeat brings no change of state, and dropping unbound keys keeps keysHeld_ to keys
      // that matter.
      if (e.key.repeat || !IsBound(key)) return;
      keysHeld_[key] = e.type == SDL_KEYDOWN;
      KeyboardChanged();
      return;
    }
    case SDL_MOUSEMOTION:
      // The mouse is also the finger on the on-screen controls: only a drag with the right button
      // looks, so moving over to a button does not turn the player.
      if (!(e.motion.state & SDL_BUTTON_RMASK)) return;
      // Motion adds up over the frame: three events of 10 pixels give 3.0. SDL's y grows downward,
      // so it is subtracted below to make up positive.
      mouseX_ += static_cast<float>(e.motion.xrel) * kMouseLookPerPixel;
      mouseY_ -= static_cast<float>(e.motion.yrel) * kMouseLookPerPixel;
      SetAxis("LookX", mouseX_, InputSource::Mouse);
      SetAxis("LookY", mouseY_, InputSource::Mouse);
      return;
    case SDL_WINDOWEVENT:
      // Keys let go while another window has the focus never send their release.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(InputSource::Keyboard);
      return;
    case SDL_CONTROLLERDEVICEADDED:
      if (!controller_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
        if (c) {
          controller_ = c;
          // SDL sends a device index when a controller is added but an instance id in its later
          // events, so the id is kept for matching those.
          controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        }
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (e.cdevice.which == controllerId_) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
        controller_ = nullptr;
        controllerId_ = -1;
        // An unplugged pad sends no button releases, so its axes would otherwise stay held.
        ReleaseAll(InputSource::Gamepad);
      }
      return;
    default:
      break;
  }
  // Controller input: from the open controller, or from any when none was opened (tests).
  const bool ours = [&] {
    if (e.type == SDL_CONTROLLERAXISMOTION)
      return controllerId_ < 0 || e.caxis.which == controllerId_;
    if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP)
      return controllerId_ < 0 || e.cbutton.which == controllerId_;
    return false;
  }();
  if (!ours) return;
  if (e.type == SDL_CONTROLLERAXISMOTION) {
    // The lowest raw value, -32768, gives slightly less than -1; GamepadAxis clamps it.
    GamepadAxis(e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.0f);
    return;
  }
  // Only button events get this far: `ours` is false for other types, and axis motion has returned
  // above.
  for (const ButtonBinding& b : kButtons)
    if (b.button == e.cbutton.button)
      SetAxis(b.axis, e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f, InputSource::Gamepad);
}

}  // namespace cd
