#pragma once
// The player's arrangement of the on-screen controls. A ControlLayout sits on a HUD group and
// names its control set and its controls; when the group shows, it places each control as the
// stored layout says: moved from where the HUD puts it, grown or shrunk about its centre, more
// or less opaque, and the whole set mirrored for a left hand. Layouts are stored by control name,
// so a HUD that gains or loses a control keeps the rest of a player's arrangement.
//
// The same component on the layout editor's copy of each HUD group is what the editor changes.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiRect.h"

namespace cd {

class Engine;
class GameObject;
class UiSystem;

/// One control's change from the HUD's own place. Offsets are reference pixels (the HUD's
/// units, 1080 to the screen's height), the shift of the control's centre.
struct ControlAdjust {
  Vec2 offset{0, 0};
  float size = 1;     // factor on the HUD's size
  float opacity = 1;  // factor on the HUD's colours' alpha
  bool operator==(const ControlAdjust&) const = default;
};

/// A control set's arrangement. Controls it does not name stay as the HUD has them.
struct ControlSetLayout {
  bool mirrored = false;
  std::map<std::string, ControlAdjust, std::less<>> controls;
  bool operator==(const ControlSetLayout&) const = default;
  /// True when it changes nothing.
  bool IsDefault() const;
};

/// Limits a stored layout must keep; the editor keeps tighter ones for the screen it is on.
inline constexpr float kLayoutMinSize = 0.2f, kLayoutMaxSize = 5.f;
inline constexpr float kLayoutMinOpacity = 0.2f;
inline constexpr float kLayoutMaxOffset = 4000.f;
/// The smaller side of a control the player sized, at least (millimetres on the screen), and its
/// larger side, at most this part of the screen's height.
inline constexpr float kLayoutMinMillimetres = 9, kLayoutMaxScreenShare = 0.45f;

/// The layout as compact JSON: {"mirror":true,"controls":{"Gas":{"x":-120,"y":0,"size":1.2,
/// "opacity":0.8}}}.
std::string WriteControlLayout(const ControlSetLayout& layout);
/// Reads a layout written by WriteControlLayout; false with `why` (the place in the text and
/// what was expected) when it is damaged or out of the limits above.
bool ReadControlLayout(std::string_view text, ControlSetLayout& out, std::string& why);
/// The stored layout of `set`, or the default one (with one error line per run of the app, naming
/// the set, where it is kept and what is wrong) when what is stored cannot be read.
ControlSetLayout LoadControlLayout(Engine& engine, const std::string& set);
/// Stores `layout` as the set's (a default layout removes the stored one).
void SaveControlLayout(Engine& engine, const std::string& set, const ControlSetLayout& layout);

/// The stored option that drives the car on by itself (1 on): the throttle is held while no
/// brake is pressed, so one thumb steers and the other brakes or reverses.
inline constexpr const char* kAutoThrottleKey = "AutoThrottle";

/// Where the layout puts `o` on a screen of the last UiSystem::Layout's size and metrics, worked
/// out from the rects above it (a group that has only just been shown has no screen rect yet).
Rect LaidOutRect(const GameObject& o, const UiSystem& ui);

class ControlHome;

class ControlLayout : public Component {
  CD_COMPONENT(ControlLayout)
 public:
  static void Declare(Fields<ControlLayout>& f);

  /// The set the group shows now: `wheelControlSet` while the player chose the steering wheel
  /// (and one is named), `controlSet` otherwise.
  std::string ActiveSet() const;

  /// Places every control as `layout` says (the HUD's own places first, so it can be called
  /// again with another layout). Remembers the HUD's places the first time.
  void Apply(const ControlSetLayout& layout);
  /// The layout applied last.
  const ControlSetLayout& Current() const { return current_; }

  /// One control of the group as the HUD places it.
  struct Control {
    std::string name;
    Ref<GameObject> object;
    UiRect* rect = nullptr;
    Vec2 anchorMin, anchorMax, pivot, position, size;  // the HUD's own
    std::vector<std::pair<float*, float>> alphas;      // colour alphas and the HUD's values
  };
  /// The controls, after the first Apply (or activation), in the order of `controls`.
  const std::vector<Control>& Controls() const { return controls_; }
  /// Index of the control named `name`, or -1.
  int IndexOf(std::string_view name) const;
  /// Where control `i` goes with `adjust` in the current mirroring: its rect inside its parent's
  /// rect of the last UiSystem layout, in screen pixels.
  Rect ScreenRectFor(size_t i, const ControlAdjust& adjust, bool mirrored) const;
  /// Screen pixels per reference pixel of control `i` (its offsets are reference pixels).
  float ScaleOf(size_t i) const;
  /// Size factors control `i` may take on this screen: its smaller side at least
  /// `minimumMillimetres`, its larger side at most `maximumScreenShare` of the screen's height,
  /// and no larger than the safe area.
  void SizeRange(size_t i, float minimumMillimetres, float maximumScreenShare, float& lo,
                 float& hi) const;
  /// `layout` kept to this screen: every control inside the safe rect, a size the player chose
  /// within the size limits, and each control moved the least it takes off the others and off
  /// `keepClear`. Hidden controls take no room. What fits already is left as it is.
  ControlSetLayout Fit(const ControlSetLayout& layout, const std::vector<Rect>& keepClear = {},
                       float minimumMillimetres = kLayoutMinMillimetres,
                       float maximumScreenShare = kLayoutMaxScreenShare) const;
  /// The name whose HUD place control `name` takes when mirrored (the other of a pair that swaps,
  /// such as "Left" and "Right"), or `name` itself.
  std::string MirrorPartner(std::string_view name) const;

  // Component -------------------------------------------------------------------------------
  void OnActivate() override { ApplyStored(); }
  void OnReactivate() override { ApplyStored(); }
  void OnFrameTick() override;
  void OnDeactivate() override;

  // Settings --------------------------------------------------------------------------------
  std::string controlSet;       // the set's name in the store, e.g. "DriveButtons"
  std::string wheelControlSet;  // the set while the steering wheel is chosen; empty: none
  std::vector<Ref<GameObject>> controls;
  std::vector<std::string> swapOnMirror;  // pairs of names whose places swap when mirrored
  /// What else the HUD shows at a side of the screen (a readout, a sign): it goes to the other
  /// side with the set when the set is mirrored, so that a mirrored control does not land on it.
  /// The player neither moves, sizes nor fades these.
  std::vector<Ref<GameObject>> mirrorWith;
  bool holdsThrottle = false;  // the driving group: holds the throttle when the option is on
  /// The pedal the option stands in for: the throttle is held only while a finger could press
  /// it (shown, usable, no panel over it), so a race's start cover or the pause panel stops it.
  Ref<GameObject> throttleControl;
  /// Places the controls as stored, kept to the screen, when the group shows (and again when the
  /// screen changes). Off for the editor's copies, whose
  /// layout the editor keeps (unsaved changes must survive a switch of tabs).
  bool appliesStored = true;

 private:
  void Capture();
  void ApplyStored();
  void ReleaseThrottle();
  std::vector<bool> ShownNow() const;

  std::vector<Control> controls_;
  std::vector<std::pair<UiRect*, const ControlHome*>> followers_;  // of `mirrorWith`
  ControlSetLayout current_;
  bool captured_ = false;
  bool holding_ = false;  // the throttle is held by the option now
  Rect fittedSafe_;       // the screen the stored layout was last kept to
  float fittedDpi_ = 0;
  std::vector<bool> fittedShown_;  // which controls were shown then
};

/// A control's place and colours as the HUD made them, kept on the control by the first
/// ControlLayout that arranges it: a control in two sets (the pause button, driving and on
/// foot) starts from the HUD's place in both, whichever set moved it last.
class ControlHome : public Component {
  CD_COMPONENT(ControlHome)
 public:
  Vec2 anchorMin, anchorMax, pivot, position, size;
  std::vector<std::pair<float*, float>> alphas;  // colour alphas and the HUD's values
};

}  // namespace cd
