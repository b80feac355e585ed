#pragma once
// Screen layout of the user interface. Every element sits in a rectangle worked out from its
// object's UiRect and the rectangle of its parent, the way a phone layout is written: anchors on
// the parent, a pivot, and an offset and size in reference pixels.
//
// Screen coordinates are pixels with the origin at the top-left corner and +y going down, so an
// anchor of (0, 0) is the parent's top-left corner and (1, 1) its bottom-right one. Reference
// pixels are pixels of the canvas's reference screen (1920x1080); the canvas scales them to the
// real screen.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cd {

/// An axis-aligned rectangle in screen pixels (+y down).
struct Rect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};

  Vec2 Size() const { return max - min; }
  Vec2 Centre() const { return (min + max) * 0.5f; }
  /// Edges included, so a press on the border of a button counts.
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool operator==(const Rect&) const = default;
};

/// The root of a screen layout: its rect is the whole screen, and it sets how many screen pixels a
/// reference pixel is worth. With `matchHeight` 1 the scale is screen height / reference height, so
/// a HUD made for 16:9 keeps its sizes on a 20:9 phone and only gains room at the sides.
class Canvas : public Component {
  CD_COMPONENT(Canvas)
 public:
  static void Declare(Fields<Canvas>& f);

  /// Screen pixels per reference pixel for a screen of this size.
  float ScaleFor(int width, int height) const;

  Vec2 referenceResolution{1920, 1080};
  /// 0 matches the width, 1 the height; values between blend the two logarithmically.
  float matchHeight = 1;
  /// Instead of matchHeight, the smaller of the two ratios: the whole reference screen always
  /// fits and only grows the other way. A 4:3 tablet then keeps the 16:9 width and gains height,
  /// where matching the height alone would squeeze a phone's HUD into less width.
  bool expand = false;
};

/// Where an element goes inside its parent's rect. The parent is the nearest object above it that
/// has a UiRect or a Canvas; an object without a UiRect fills its parent's rect.
class UiRect : public Component {
  CD_COMPONENT(UiRect)
 public:
  static void Declare(Fields<UiRect>& f);

  /// The rect inside `parent` with `scale` screen pixels per reference pixel.
  Rect Place(const Rect& parent, float scale) const;

  // Settings --------------------------------------------------------------------------------
  Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rect; min == max pins a point
  Vec2 anchorMax{0.5f, 0.5f};  // min != max stretches with the parent
  Vec2 pivot{0.5f, 0.5f};      // 0..1 of this rect: the point `position` places
  Vec2 position{0, 0};         // reference pixels from the anchors' point to the pivot
  Vec2 size{100, 100};         // reference pixels added to the anchors' span
  /// Lays this subtree inside the screen's safe rect (UiSystem::SafeRect): the parent's rect is
  /// cut to it first, so a notch or rounded corners never cover a control or a caption anchored
  /// to a screen edge. Off for backgrounds and dim overlays, which cover the whole screen.
  bool safeArea = false;

  // Written by UiSystem::Layout -------------------------------------------------------------
  Rect screenRect;  // screen pixels; valid after the last layout, while the object was shown
  float scale = 1;  // screen pixels per reference pixel
};

}  // namespace cd
