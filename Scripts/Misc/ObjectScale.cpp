/*
 * Keeps one signed step, loaded at activation, which each tick adds to the local scale and may
 * negate for the next tick.
 */
#include "Scripts/Misc/ObjectScale.h"

CD_REGISTER(ObjectScale);

void ObjectScale::Declare(cd::Fields<ObjectScale>& f) {
  f.Add("TextScale", &ObjectScale::TextScale)
      .Add("MinValue", &ObjectScale::MinValue)
      .Add("MaxValue", &ObjectScale::MaxValue)
      .Add("ScaleFactorX", &ObjectScale::ScaleFactorX)
      .Add("ScaleFactorY", &ObjectScale::ScaleFactorY)
      .Add("ScaleFactorZ", &ObjectScale::ScaleFactorZ);
}

void ObjectScale::OnActivate() {
  scaleChange = {ScaleFactorX, ScaleFactorY, ScaleFactorZ};
}

void ObjectScale::OnFrameTick() {
  if (!TextScale) return;
  const cd::Vec3 s = TextScale->LocalScale() + scaleChange;
  TextScale->SetLocalScale(s);
  // The new scale is already stored when tested: with MaxValue 1 and a step of 0.25, y goes 1,
  // 1.25, then back to 1.
  if (s.y < MinValue || s.y > MaxValue) scaleChange = -scaleChange;
}
