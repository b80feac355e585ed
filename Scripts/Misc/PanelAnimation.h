#pragma once
// A panel that grows open from its closed scale by a step per frame tick, and closes at once
// with ClosePanel (it then opens again while the script stays active).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class PanelAnimation : public cd::Component {
  CD_COMPONENT(PanelAnimation)

  // Button operations -------------------------------------------------------------------------
  /// Puts the panel back to its closed scale.
  void ClosePanel();

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<PanelAnimation>& f);

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> PanelObj;  // local scale
  float ScaleFactorX = 0;            // step per frame tick
  float ScaleFactorY = 0;
  float ScaleFactorZ = 0;
  float InitialScaleX = 0;  // closed
  float InitialScaleY = 0;
  float InitialScaleZ = 0;
  /// Open. The panel stops when x or y lands exactly on its final value, or when z reaches its
  /// final value or more; steps that never land exactly rely on the z test alone.
  float FinalScaleX = 0;
  float FinalScaleY = 0;
  float FinalScaleZ = 0;

  // Working values ----------------------------------------------------------------------------
  cd::Vec3 scaleChange{0};
};
