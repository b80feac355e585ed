/*
 * Turns reference-pixel layout settings into screen pixels: a canvas yields one scale for the
 * whole screen, and each UiRect applies it to its offset and size.
 */
#include "platform/ui/UiRect.h"

#include <cmath>

namespace cd {

void Canvas::Declare(Fields<Canvas>& f) {
  f.Add("referenceResolution", &Canvas::referenceResolution);
  f.Add("matchHeight", &Canvas::matchHeight);
  f.Add("expand", &Canvas::expand);
}

float Canvas::ScaleFor(int width, int height) const {
  const float rw = referenceResolution.x > 0 ? referenceResolution.x : 1920;
  const float rh = referenceResolution.y > 0 ? referenceResolution.y : 1080;
  const float w = width > 0 ? float(width) : rw;
  const float h = height > 0 ? float(height) : rh;
  if (expand) return std::fmin(w / rw, h / rh);
  // The blend is done on log2, so opposite ratios cancel: 2 and 0.5 at 0.5 give a scale of 1, not
  // 1.25.
  const float m = std::fmin(1.f, std::fmax(0.f, matchHeight));
  const float logScale = (1 - m) * std::log2(w / rw) + m * std::log2(h / rh);
  return std::exp2(logScale);
}

void UiRect::Declare(Fields<UiRect>& f) {
  f.Add("anchorMin", &UiRect::anchorMin);
  f.Add("anchorMax", &UiRect::anchorMax);
  f.Add("pivot", &UiRect::pivot);
  f.Add("position", &UiRect::position);
  f.Add("size", &UiRect::size);
  f.Add("safeArea", &UiRect::safeArea);
}

Rect UiRect::Place(const Rect& parent, float s) const {
  const Vec2 span = parent.Size();
  const Vec2 a0 = parent.min + anchorMin * span;
  const Vec2 a1 = parent.min + anchorMax * span;
  // Anchors scale with the parent, size only with s. Anchors 0 to 1 with size -40 at scale 1 leave
  // 20 pixels at each side under a centred pivot.
  const Vec2 extent = (a1 - a0) + size * s;
  const Vec2 pivotAt = a0 + pivot * (a1 - a0) + position * s;
  Rect r;
  r.min = pivotAt - pivot * extent;
  r.max = r.min + extent;
  return r;
}

CD_REGISTER(Canvas);
CD_REGISTER(UiRect);

}  // namespace cd
