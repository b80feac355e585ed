#pragma once
// The body palette's buttons: each sets or steps the body paint index of the game state, which
// every painted body part shows from its next frame tick.
#include "platform/core/Component.h"

class BodyColor : public cd::Component {
  CD_COMPONENT(BodyColor)

  // Button operations -------------------------------------------------------------------------
  // cN sets the index to N - 1. Indices are not checked against any list: each painted part's
  // own materials decide which of them show.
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
  /// EndValue from 0 (or below), otherwise index - 1.
  void BackColor();

  static void Declare(cd::Fields<BodyColor>& f);

  // Settings ----------------------------------------------------------------------------------
  int32_t EndValue = 0;  // the highest index the steps reach
};
