/*
 * Activation copies the two option flags into game state and lays the starting plates. From then
 * on, each frame turns the car's z into the label text and the stored whole distance. Nothing is
 * shown or stored until CurrentCar is set.
 */
#include "Scripts/Highway/PlateSpawn.h"

#include <cmath>
#include <cstdint>

#include "Scripts/Format.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"

CD_REGISTER(PlateSpawn);

void PlateSpawn::Declare(cd::Fields<PlateSpawn>& f) {
  f.Add("PlateOBJ", &PlateSpawn::PlateOBJ)
      .Add("PlateDistance", &PlateSpawn::PlateDistance)
      .Add("Use2Plates", &PlateSpawn::Use2Plates)
      .Add("Use2Lane", &PlateSpawn::Use2Lane)
      .Add("CarDistance", &PlateSpawn::CarDistance)
      .Add("CarStartPos", &PlateSpawn::CarStartPos);
}

std::string PlateSpawn::DistanceText(float d) {
  return "Total Distance: " + fmt_cd::F0(d) + " KM";
}

int32_t PlateSpawn::Truncated(float d) {
  const double t = std::trunc(double(d));
  // Converting an out-of-range double to int32_t is undefined, so the limits are tested first: 3e9
  // gives INT32_MAX.
  if (!(t > -2147483648.0)) return t < 0 ? INT32_MIN : 0;  // also NaN, which reads as 0
  if (t >= 2147483647.0) return INT32_MAX;
  return int32_t(t);
}

void PlateSpawn::OnActivate() {
  // Set ahead of the early return, so the flags are published even without a plate template.
  Use2PlateStatic = Use2Plates;
  Use2LaneStatic = Use2Lane;
  cd::GameObject* plate = PlateOBJ.get();
  if (!plate) return;
  const cd::Vec3 p = plate->Position();
  const cd::Quat r = plate->Rotation();
  engine().Spawn(*plate, p, r);
  if (Use2Plates) engine().Spawn(*plate, p + cd::Vec3(0, 0, PlateDistance), r);
}

void PlateSpawn::OnFrameTick() {
  cd::GameObject* car = CurrentCar.get();
  if (!car) return;
  // With CarStartPos 5 and the car at z 120.7, the label rounds to 126 while the stored value is
  // cut to 125.
  const float d = car->Position().z + CarStartPos;
  if (CarDistance) CarDistance->text = DistanceText(d);
  TotalDistanceTravelled = Truncated(d);
}
