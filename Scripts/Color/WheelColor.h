#pragma once
// The wheel palette's buttons: each sets or steps the wheel paint index of the game state, which
// every painted wheel shows from its next frame tick. Unlike the body palette it has no step
// back.
#include "platform/core/Component.h"

class WheelColor : public cd::Component {
  CD_COMPONENT(WheelColor)

  // Button operations -------------------------------------------------------------------------
  // cN sets the index to N - 1, unchecked: each wheel's own materials decide which show.
  void c1();
  void c2();
  void c3();
  void c4();
  void c5();
  void c6();
  void c7();
  void c8();
  void c9();
  void c10();
  void c11();
  void c12();
  /// index + 1 while below EndValue, otherwise 0.
  void NextColor();

  static void Declare(cd::Fields<WheelColor>& f);

  // Settings ----------------------------------------------------------------------------------
  int32_t EndValue = 0;  // the highest index NextColor reaches
};
