/*
 * Stores the wheel choice in the static WheelColorControl::BDcolor, which is separate from the
 * body index of the same name, so the two paints change independently. Nothing is painted here:
 * the wheels read the index on their own ticks.
 */
#include "Scripts/Color/WheelColor.h"

#include "Scripts/Color/WheelColorControl.h"

CD_REGISTER(WheelColor);

void WheelColor::Declare(cd::Fields<WheelColor>& f) {
  f.Add("EndValue", &WheelColor::EndValue)
      .Op("c1", &WheelColor::c1)
      .Op("c2", &WheelColor::c2)
      .Op("c3", &WheelColor::c3)
      .Op("c4", &WheelColor::c4)
      .Op("c5", &WheelColor::c5)
      .Op("c6", &WheelColor::c6)
      .Op("c7", &WheelColor::c7)
      .Op("c8", &WheelColor::c8)
      .Op("c9", &WheelColor::c9)
      .Op("c10", &WheelColor::c10)
      .Op("c11", &WheelColor::c11)
      .Op("c12", &WheelColor::c12)
      .Op("NextColor", &WheelColor::NextColor);
}

void WheelColor::c1() {
  WheelColorControl::BDcolor = 0;
}
void WheelColor::c2() {
  WheelColorControl::BDcolor = 1;
}
void WheelColor::c3() {
  WheelColorControl::BDcolor = 2;
}
void WheelColor::c4() {
  WheelColorControl::BDcolor = 3;
}
void WheelColor::c5() {
  WheelColorControl::BDcolor = 4;
}
void WheelColor::c6() {
  WheelColorControl::BDcolor = 5;
}
void WheelColor::c7() {
  WheelColorControl::BDcolor = 6;
}
void WheelColor::c8() {
  WheelColorControl::BDcolor = 7;
}
void WheelColor::c9() {
  WheelColorControl::BDcolor = 8;
}
void WheelColor::c10() {
  WheelColorControl::BDcolor = 9;
}
void WheelColor::c11() {
  WheelColorControl::BDcolor = 10;
}
void WheelColor::c12() {
  WheelColorControl::BDcolor = 11;
}

// The reference makes the step write straight to the shared index. With EndValue 3, index 2 goes
// to 3 and 3 to 0; an index of 11 set by c12 also returns to 0, since it is not below EndValue.
void WheelColor::NextColor() {
  int32_t& index = WheelColorControl::BDcolor;
  index = index < EndValue ? index + 1 : 0;
}
