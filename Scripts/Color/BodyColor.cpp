/*
 * Writes the player's choice into the static BodyColorControl::BDcolor and paints nothing itself.
 * The painted parts read that index on their own ticks, so no list of them is kept here, and all
 * palettes share one choice.
 */
#include "Scripts/Color/BodyColor.h"

#include "Scripts/Color/BodyColorControl.h"

CD_REGISTER(BodyColor);

void BodyColor::Declare(cd::Fields<BodyColor>& f) {
  f.Add("EndValue", &BodyColor::EndValue)
      .Op("c1", &BodyColor::c1)
      .Op("c2", &BodyColor::c2)
      .Op("c3", &BodyColor::c3)
      .Op("c4", &BodyColor::c4)
      .Op("c5", &BodyColor::c5)
      .Op("c6", &BodyColor::c6)
      .Op("c7", &BodyColor::c7)
      .Op("c8", &BodyColor::c8)
      .Op("c9", &BodyColor::c9)
      .Op("c10", &BodyColor::c10)
      .Op("c11", &BodyColor::c11)
      .Op("c12", &BodyColor::c12)
      .Op("NextColor", &BodyColor::NextColor)
      .Op("BackColor", &BodyColor::BackColor);
}

void BodyColor::c1() {
  BodyColorControl::BDcolor = 0;
}
void BodyColor::c2() {
  BodyColorControl::BDcolor = 1;
}
void BodyColor::c3() {
  BodyColorControl::BDcolor = 2;
}
void BodyColor::c4() {
  BodyColorControl::BDcolor = 3;
}
void BodyColor::c5() {
  BodyColorControl::BDcolor = 4;
}
void BodyColor::c6() {
  BodyColorControl::BDcolor = 5;
}
void BodyColor::c7() {
  BodyColorControl::BDcolor = 6;
}
void BodyColor::c8() {
  BodyColorControl::BDcolor = 7;
}
void BodyColor::c9() {
  BodyColorControl::BDcolor = 8;
}
void BodyColor::c10() {
  BodyColorControl::BDcolor = 9;
}
void BodyColor::c11() {
  BodyColorControl::BDcolor = 10;
}
void BodyColor::c12() {
  BodyColorControl::BDcolor = 11;
}

// With EndValue 5, index 4 goes to 5 and 5 to 0; an index of 11 set by c12 also goes to 0.
void BodyColor::NextColor() {
  int32_t& index = BodyColorControl::BDcolor;
  index = index < EndValue ? index + 1 : 0;
}

// Only the wrap uses EndValue: with EndValue 5, 0 goes to 5, but 11 steps down to 10.
void BodyColor::BackColor() {
  int32_t& index = BodyColorControl::BDcolor;
  index = index < 1 ? EndValue : index - 1;
}
