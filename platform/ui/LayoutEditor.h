#pragma once
// The "Arrange controls" editor: the HUD groups of each control set (copies of the levels' own,
// each with a ControlLayout) under a surface that takes every finger. One finger on a control
// drags it; a second finger anywhere resizes it by its distance to the first; the sliders set the
// chosen control's size and opacity. Controls stay inside the screen's safe area, never cover
// one another or the editor's own bar, and keep between 9 mm and a large part of the screen.
//
// Its operations are bound to the editor's buttons: ShowSet(n) (the tabs), Mirror, Reset,
// ToggleAutoThrottle, Done (stores every set and the option).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/ControlLayout.h"
#include "platform/ui/UiElement.h"

namespace cd {

class GameObject;

class LayoutEditor : public UiElement {
  CD_COMPONENT(LayoutEditor)
 public:
  static void Declare(Fields<LayoutEditor>& f);

  // Operations ------------------------------------------------------------------------------
  /// Shows the control set of tab `index` (0 based); others are hidden. Out of range: ignored.
  void ShowSet(int index);
  /// Swaps left and right of the shown set (again: back).
  void Mirror();
  /// The shown set goes back to the HUD's own layout.
  void Reset();
  /// Drives on by itself or not (stored with Done).
  void ToggleAutoThrottle();
  /// Stores the layout of every set and the option.
  void Done();

  // What it edits -----------------------------------------------------------------------------
  int ShownSet() const { return shown_; }
  /// The ControlLayout of the shown set, or nullptr.
  ControlLayout* Shown() const;
  /// The shown set's layout as edited so far.
  const ControlSetLayout& Edited() const { return edited_.at(size_t(shown_)); }
  /// Index of the chosen control in the shown set's controls, or -1.
  int Selected() const { return selected_; }
  /// Size factors control `i` of the shown set may take on this screen.
  void SizeRange(size_t i, float& lo, float& hi) const;
  bool AutoThrottle() const { return autoThrottle_; }

  // The second finger (LayoutPinch forwards it) ----------------------------------------------
  void SecondDown(Vec2 px);
  void SecondMove(Vec2 px);
  void SecondUp();

  // UiElement -------------------------------------------------------------------------------
  void OnActivate() override { Load(); }
  void OnReactivate() override { Load(); }
  void OnDeactivate() override { PointerCancel(); }
  void Draw(UiPainter& p) override;
  bool TakesPointer() const override { return true; }
  void PointerDown(Vec2 px) override;
  void PointerMove(Vec2 px) override;
  void PointerUp(Vec2, bool) override { PointerCancel(); }
  void PointerCancel() override;

  // Settings --------------------------------------------------------------------------------
  std::vector<Ref<GameObject>> layouts;    // a HUD group with a ControlLayout per tab
  std::vector<Ref<GameObject>> tabMarks;   // shown for the tab that is open
  std::vector<Ref<GameObject>> keepClear;  // the editor's own bar: no control goes under it
  Ref<GameObject> secondFinger;            // a LayoutPinch over the surface, on while one is down
  Ref<GameObject> sizeSlider;              // LayoutSliders
  Ref<GameObject> opacitySlider;
  Ref<GameObject> selectedText;         // a Label: the chosen control, its size and opacity
  Ref<GameObject> mirrorButton;         // a Button whose caption says whether the set is mirrored
  Ref<GameObject> autoThrottleButton;   // a Button whose caption says whether the option is on
  std::string wheelSet = "DriveWheel";  // opened first while the player steers with the wheel
  float minimumMillimetres = kLayoutMinMillimetres;  // the smaller side of a control, at least
  float maximumScreenShare = kLayoutMaxScreenShare;  // the larger side, at most this share of
                                                     // the screen's height

 private:
  void Load();
  void Select(int index);
  void SetAdjust(size_t i, const ControlAdjust& a);
  ControlAdjust Adjust(size_t i) const;
  /// `want` kept in the limits, in the safe area and off the others, moving from `from`.
  ControlAdjust Constrain(size_t i, const ControlAdjust& from, const ControlAdjust& want) const;
  /// What control `i` with `a` lies on: indices of the shown set's controls, then of keepClear
  /// after them.
  std::vector<size_t> Overlapping(size_t i, const ControlAdjust& a) const;
  /// Whether it lies on anything not in `already`.
  bool Collides(size_t i, const ControlAdjust& a, const std::vector<size_t>& already = {}) const;
  std::vector<Rect> KeepClearRects() const;
  void Update();
  void Refresh();
  float ScaleOf(size_t i) const;

  std::vector<ControlSetLayout> edited_;
  int shown_ = -1;  // -1 until the first opening picks the tab
  int selected_ = -1;
  bool autoThrottle_ = false;
  // Fingers: the first drags, the second pinches.
  bool down_ = false, dragging_ = false, pinching_ = false;
  Vec2 first_{0, 0}, second_{0, 0}, dragFrom_{0, 0};
  ControlAdjust dragStart_;
  float pinchDistance_ = 1, pinchSize_ = 1;
};

/// Takes the second finger while the first is on the layout editor: a full-screen element over
/// the editor, shown only then, that hands its finger to the LayoutEditor on its parent.
class LayoutPinch : public UiElement {
  CD_COMPONENT(LayoutPinch)
 public:
  bool TakesPointer() const override { return true; }
  void PointerDown(Vec2 px) override;
  void PointerMove(Vec2 px) override;
  void PointerUp(Vec2, bool) override { PointerCancel(); }
  void PointerCancel() override;

 private:
  LayoutEditor* Editor() const;
  bool held_ = false;
};

/// A horizontal slider, 0 at the left end to 1 at the right. Whoever owns it sets `onChange`.
class LayoutSlider : public UiElement {
  CD_COMPONENT(LayoutSlider)
 public:
  static void Declare(Fields<LayoutSlider>& f);

  /// Moves the knob to `v` (0..1) without calling onChange.
  void Set(float v);
  float Value() const { return value; }

  void Draw(UiPainter& p) override;
  bool TakesPointer() const override { return true; }
  void PointerDown(Vec2 px) override { PointerMove(px); }
  void PointerMove(Vec2 px) override;

  // Settings --------------------------------------------------------------------------------
  Color trackColour{1, 1, 1, 0.25f};
  Color fillColour{1.f, 0.7f, 0.12f, 0.95f};
  Color knobColour{1, 1, 1, 1};
  float value = 0.5f;

  std::function<void(float)> onChange;
};

}  // namespace cd
