#pragma once
// A pulse: grows an object's scale by a step per frame tick and turns the step round whenever
// the y scale leaves MinValue..MaxValue. Per frame tick, so it pulses on while the game is paused.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class ObjectScale : public cd::Component {
  CD_COMPONENT(ObjectScale)

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<ObjectScale>& f);

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> TextScale;  // the object that pulses (local scale)
  /// Only the y scale is tested, strictly; x and z turn with it. A y scale more than one step
  /// outside the range turns on every tick and flips between two scales.
  float MinValue = 0;
  float MaxValue = 0;
  float ScaleFactorX = 0;  // the first step per frame tick
  float ScaleFactorY = 0;
  float ScaleFactorZ = 0;

  // Working values ----------------------------------------------------------------------------
  cd::Vec3 scaleChange{0};  // the step of the next frame tick
};
