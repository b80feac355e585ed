#pragma once
// A button the player taps. Its operations are written like the runner's events, for example
// "/Canvas/Manager:CityManager.SceneLoad(3)", and are called in list order.
//
// A press calls `onPress`; letting go calls `onRelease`, then `onClick` if the finger is still
// over the button. A button that is not interactable is greyed and ignores everything.
// The button draws its own rounded plate unless its object has an Image, which then is the plate
// (the button darkens it while held). Its caption is `text`, or a Label on a child object.
// With a `hotkey` (an input axis such as "ExitCar" or "Shoot") a key or gamepad press taps the
// button while it is on screen and a finger could press it (no panel over it), so the desktop and
// a gamepad reach the same operations.
#include <string>
#include <vector>

#include "platform/ui/UiElement.h"

namespace cd {

class Button : public UiElement {
  CD_COMPONENT(Button)
 public:
  static void Declare(Fields<Button>& f);

  // Operations, also called by the pointer ------------------------------------------------
  /// Begins a press: calls onPress. Does nothing when not interactable or already held.
  virtual void Press();
  /// Ends a press: calls onRelease, then onClick if `over`. Does nothing unless held.
  virtual void Release(bool over = true);
  /// A whole tap: Press then Release over the button.
  void Click();
  bool IsHeld() const { return held_; }

  // UiElement -------------------------------------------------------------------------------
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrameTick() override;
  void Draw(UiPainter& p) override;
  bool TakesPointer() const override { return interactable; }
  bool BlocksPointer() const override { return true; }
  void PointerDown(Vec2) override { Press(); }
  void PointerUp(Vec2, bool over) override { Release(over); }
  void PointerCancel() override;

  // Settings --------------------------------------------------------------------------------
  std::string text;
  float fontSize = 44;  // reference pixels
  Color textColour{1, 1, 1, 1};
  Color colour{0.12f, 0.14f, 0.2f, 0.78f};
  UiShape shape = UiShape::Rounded;
  float cornerRadius = 28;  // reference pixels
  bool interactable = true;
  std::vector<std::string> onPress;
  std::vector<std::string> onRelease;
  std::vector<std::string> onClick;
  std::string hotkey;  // input axis whose press taps the button; empty: none

 protected:
  /// Declares the look and the operations for a kind built on Button.
  template <class T>
  static void DeclareButton(Fields<T>& f);
  void Call(const std::vector<std::string>& calls);
  /// Draws the plate and the caption; `pressed` darkens the plate.
  void DrawPlate(UiPainter& p, bool pressed);

  bool held_ = false;
};

template <class T>
void Button::DeclareButton(Fields<T>& f) {
  f.Add("text", static_cast<std::string T::*>(&Button::text));
  f.Add("fontSize", static_cast<float T::*>(&Button::fontSize));
  f.Add("textColour", static_cast<Color T::*>(&Button::textColour));
  f.Add("colour", static_cast<Color T::*>(&Button::colour));
  f.Enum("shape", static_cast<UiShape T::*>(&Button::shape), UiShapeNames());
  f.Add("cornerRadius", static_cast<float T::*>(&Button::cornerRadius));
  f.Add("interactable", static_cast<bool T::*>(&Button::interactable));
  using Calls = std::vector<std::string>;
  f.Add("onPress", static_cast<Calls T::*>(&Button::onPress));
  f.Add("onRelease", static_cast<Calls T::*>(&Button::onRelease));
  f.Add("onClick", static_cast<Calls T::*>(&Button::onClick));
  f.Add("hotkey", static_cast<std::string T::*>(&Button::hotkey));
  f.Op("Click", static_cast<void (T::*)()>(&Button::Click));
}

}  // namespace cd
