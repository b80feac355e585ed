#pragma once
// The on-screen driving and walking controls. They write the named axes of the input service
// (cd::Input) that the vehicle controller and the scripts read: "Throttle", "Brake", "Steering",
// "Handbrake", "CarHorn", "WalkNow".
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace cd {

class GameObject;

/// Writes `value` to `axis` while held and 0 when let go: pedals, steering buttons, handbrake,
/// horn, walk. Several buttons on one axis add up (left and right held together cancel out).
/// Its onPress/onRelease/onClick calls run as for any Button.
///
/// A finger that slides off the button lets it go there and then (onRelease runs, onClick does
/// not, the axis drops), as a pedal under a foot that slipped would. Sliding back on does not
/// press it again: the finger has to lift and come down anew, so a thumb sweeping across the
/// controls never presses what it passes over.
class OnScreenAxisButton : public Button {
  CD_COMPONENT(OnScreenAxisButton)
 public:
  static void Declare(Fields<OnScreenAxisButton>& f);

  void Press() override;
  void Release(bool over = true) override;
  void Draw(UiPainter& p) override;
  void PointerMove(Vec2 px) override;

  // Settings --------------------------------------------------------------------------------
  std::string axis;
  float value = 1;
};

/// A steering wheel turned by dragging round its centre. Writes angle / maxAngle (-1..1) to
/// `axis`; let go, it springs back to the centre.
class OnScreenSteeringWheel : public UiElement {
  CD_COMPONENT(OnScreenSteeringWheel)
 public:
  static void Declare(Fields<OnScreenSteeringWheel>& f);

  /// The axis value the wheel stands at, -1 full left to +1 full right.
  float Value() const;

  void OnFrameTick() override;
  void OnDeactivate() override;
  void Draw(UiPainter& p) override;
  bool TakesPointer() const override { return true; }
  void PointerDown(Vec2 px) override;
  void PointerMove(Vec2 px) override;
  void PointerUp(Vec2, bool) override;
  void PointerCancel() override;

  // Settings --------------------------------------------------------------------------------
  std::string axis = "Steering";
  float maxAngle = 180;     // degrees of wheel turn for full lock
  float returnSpeed = 540;  // degrees per second of real time back to the centre
  Color colour{0.1f, 0.1f, 0.12f, 0.8f};
  Color rimColour{0.92f, 0.92f, 0.95f, 0.95f};

  // Working ---------------------------------------------------------------------------------
  float angle = 0;  // degrees, + turns right (clockwise on screen)
  bool held = false;

 private:
  void Publish();
  float lastPointerAngle_ = 0;
};

/// Where the player's choice of on-screen steering lives (0 buttons, 1 wheel): provided through
/// the engine by whoever owns the choice (the game wires in the vehicle controller's). The null
/// version has no source.
struct ControlTypeSource {
  int (*read)() = nullptr;
};

/// Shows either the steering buttons or the steering wheel, following the on-screen control
/// type the player chose in the menu (0 buttons, 1 wheel), as the engine's ControlTypeSource
/// reads it; without a source, the `controlType` setting decides.
class SteeringControlSwitch : public Component {
  CD_COMPONENT(SteeringControlSwitch)
 public:
  static void Declare(Fields<SteeringControlSwitch>& f);

  void OnActivate() override { Apply(); }
  void OnFrameTick() override { Apply(); }
  /// Switches the groups to the current choice now.
  void Apply();

  // Settings --------------------------------------------------------------------------------
  Ref<GameObject> buttons;  // the left/right steering buttons
  Ref<GameObject> wheel;    // the steering wheel
  int controlType = 0;
};

}  // namespace cd
