#pragma once
// The base of everything UiSystem draws and points at, and the small drawing vocabulary the
// elements draw with. Scripts use the element kinds (Label, Image, Button...), not this file.
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/UiRect.h"

namespace cd {

enum class TextAlign : int { Left, Centre, Right };
enum class TextVAlign : int { Top, Middle, Bottom };
enum class UiShape : int { Rect, Rounded, Circle };

/// Names the scene files use for the enums above.
const std::vector<EnumName>& TextAlignNames();
const std::vector<EnumName>& TextVAlignNames();
const std::vector<EnumName>& UiShapeNames();

/// How a piece of text is drawn. Sizes are screen pixels (the element has already scaled them).
struct TextStyle {
  float size = 36;
  Color colour{1, 1, 1, 1};
  bool bold = true;
  TextAlign align = TextAlign::Centre;
  TextVAlign valign = TextVAlign::Middle;
  bool outline = false;  // a dark rim all round: readable over any background
  Color outlineColour{0, 0, 0, 0.85f};
  float outlineWidth = 2;
  bool shadow = false;  // a soft drop shadow down and right
  Color shadowColour{0, 0, 0, 0.55f};
  bool wrap = false;  // break lines at the rect's width
  bool fit = false;   // shrink (never grow) so the text fits the rect
};

/// Drawing calls of one frame, in screen pixels. UiSystem implements it over Dear ImGui's draw
/// list; every colour is multiplied by `opacity` first.
class UiPainter {
 public:
  virtual ~UiPainter() = default;
  /// `radius` rounds the corners of UiShape::Rounded; UiShape::Circle fills the inscribed circle.
  virtual void Fill(const Rect& r, Color c, UiShape shape, float radius) = 0;
  virtual void Stroke(const Rect& r, Color c, UiShape shape, float radius, float thickness) = 0;
  virtual void Line(Vec2 a, Vec2 b, Color c, float thickness) = 0;
  virtual void Text(const Rect& r, std::string_view text, const TextStyle& style) = 0;
  /// Width and height of one line of text at `size` pixels.
  virtual Vec2 MeasureText(std::string_view text, float size, bool bold) = 0;

  float opacity = 1;  // set by UiSystem: dimmed under a button that cannot be used
};

/// A component that UiSystem lays out, draws in scene order (children over parents) and hands
/// pointer presses to. Inactive objects are neither drawn nor pressed.
class UiElement : public Component {
 public:
  /// Draws the element in `screenRect`. Called by UiSystem::Draw once per frame.
  virtual void Draw(UiPainter&) {}

  // Pointer ---------------------------------------------------------------------------------
  /// True when a press inside the rect should go to this element now.
  virtual bool TakesPointer() const { return false; }
  /// True when a press inside the rect must not reach what is under it even though this element
  /// does not take it (a modal panel, a greyed button).
  virtual bool BlocksPointer() const { return TakesPointer(); }
  /// A press began inside the rect; the element keeps this pointer until PointerUp or Cancel.
  virtual void PointerDown(Vec2 /*px*/) {}
  virtual void PointerMove(Vec2 /*px*/) {}
  /// The pointer lifted; `over` is true when it lifted inside the rect.
  virtual void PointerUp(Vec2 /*px*/, bool /*over*/) {}
  /// The pointer was taken away (the element was hidden, an advert came up): let go without acting.
  virtual void PointerCancel() {}

  // Written by UiSystem::Layout -------------------------------------------------------------
  Rect screenRect;
  float scale = 1;  // screen pixels per reference pixel
};

}  // namespace cd
