/*
 * Activation closes the panel and loads the step, which each tick adds to the local scale until a
 * final-value test stops it. No open or closed flag is kept: the tick reads the scale back from
 * the object, which is why ClosePanel alone restarts the opening.
 */
#include "Scripts/Misc/PanelAnimation.h"

CD_REGISTER(PanelAnimation);

void PanelAnimation::Declare(cd::Fields<PanelAnimation>& f) {
  f.Add("PanelObj", &PanelAnimation::PanelObj)
      .Add("ScaleFactorX", &PanelAnimation::ScaleFactorX)
      .Add("ScaleFactorY", &PanelAnimation::ScaleFactorY)
      .Add("ScaleFactorZ", &PanelAnimation::ScaleFactorZ)
      .Add("InitialScaleX", &PanelAnimation::InitialScaleX)
      .Add("InitialScaleY", &PanelAnimation::InitialScaleY)
      .Add("InitialScaleZ", &PanelAnimation::InitialScaleZ)
      .Add("FinalScaleX", &PanelAnimation::FinalScaleX)
      .Add("FinalScaleY", &PanelAnimation::FinalScaleY)
      .Add("FinalScaleZ", &PanelAnimation::FinalScaleZ)
      .Op("ClosePanel", &PanelAnimation::ClosePanel);
}

void PanelAnimation::OnActivate() {
  ClosePanel();
  scaleChange = {ScaleFactorX, ScaleFactorY, ScaleFactorZ};
}

void PanelAnimation::OnFrameTick() {
  if (!PanelObj) return;
  // One passing test stops all three axes. From 0 with steps of 0.25 and finals of 1, the fourth
  // tick stores 1 and the fifth returns. An x or y that starts at its final value keeps the panel
  // from growing.
  const cd::Vec3 s = PanelObj->LocalScale();
  // Exact comparisons on purpose: a step that lands on the final value is how x and y stop.
  if (s.y == FinalScaleY || s.x == FinalScaleX || s.z >= FinalScaleZ) return;
  PanelObj->SetLocalScale(s + scaleChange);
}

void PanelAnimation::ClosePanel() {
  if (PanelObj) PanelObj->SetLocalScale({InitialScaleX, InitialScaleY, InitialScaleZ});
}
