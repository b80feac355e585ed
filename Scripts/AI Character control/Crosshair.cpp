/*
 * Colours the aiming mark from trigger contacts; red is painted again on every stay contact, so if
 * one of two targets leaves, the white lasts only until the other's next contact.
 */
#include "Scripts/AI Character control/Crosshair.h"

#include "platform/ui/Image.h"

CD_REGISTER(Crosshair);

namespace {
bool Aimable(const cd::Contact& c) {
  return c.otherTag == "AIPerson" || c.otherTag == "Car";
}
}  // namespace

void Crosshair::Declare(cd::Fields<Crosshair>& f) {
  f.Add("CrosshairMark", &Crosshair::CrosshairMark);
}

void Crosshair::OnTriggerStay(const cd::Contact& c) {
  if (Aimable(c) && CrosshairMark) CrosshairMark->colour = {1, 0, 0, 1};
}

void Crosshair::OnTriggerLeave(const cd::Contact& c) {
  if (Aimable(c) && CrosshairMark) CrosshairMark->colour = {1, 1, 1, 1};
}
