#include "Scripts/Highway/PlateControl.h"

#include "Scripts/Highway/PlateSpawn.h"
#include "platform/core/Engine.h"

CD_REGISTER(PlateControl);

namespace {
constexpr const char* kPlayerTag = "Player";
}

void PlateControl::Declare(cd::Fields<PlateControl>& f) {
  f.Add("PlateOBJ", &PlateControl::PlateOBJ)
      .Add("PlateIncrement", &PlateControl::PlateIncrement)
      .Add("pos1", &PlateControl::pos1)
      .Add("pos2", &PlateControl::pos2)
      .Add("pos3", &PlateControl::pos3)
      .Add("pos1forward", &PlateControl::pos1forward)
      .Add("pos2forward", &PlateControl::pos2forward)
      .Add("pos3forward", &PlateControl::pos3forward)
      .Add("pos4", &PlateControl::pos4)
      .Add("pos5", &PlateControl::pos5)
      .Add("pos6", &PlateControl::pos6)
      .Add("pos4forward", &PlateControl::pos4forward)
      .Add("pos5forward", &PlateControl::pos5forward)
      .Add("pos6forward", &PlateControl::pos6forward)
      .Add("TrafficCar1", &PlateControl::TrafficCar1)
      .Add("TrafficBike1", &PlateControl::TrafficBike1)
      .Add("TrafficCar1forward", &PlateControl::TrafficCar1forward)
      .Add("TrafficBike1forward", &PlateControl::TrafficBike1forward)
      .Add("TrafficCar2", &PlateControl::TrafficCar2)
      .Add("TrafficBike2", &PlateControl::TrafficBike2)
      .Add("TrafficCar2forward", &PlateControl::TrafficCar2forward)
      .Add("TrafficBike2forward", &PlateControl::TrafficBike2forward);
}

void PlateControl::OnTriggerEnter(const cd::Contact& c) {
  if (c.otherTag != kPlayerTag) return;
  cd::GameObject* plate = PlateOBJ.get();
  if (plate) {
    const cd::Vec3 p = plate->Position();
    PlatePOS = {p.x, p.y, p.z + PlateIncrement};
    // At the top level, not under this plate: removing this plate must leave its successor.
    engine().Spawn(*plate, PlatePOS, plate->Rotation());
  }
  PlaceTraffic();
}

void PlateControl::OnTriggerLeave(const cd::Contact& c) {
  if (c.otherTag != kPlayerTag) return;
  // Never cancelled: a car that backs in again within the delay still loses the plate.
  engine().Destroy(&gameObject(), kRemoveDelay);
}

void PlateControl::PlaceTraffic() {
  struct Row {
    const cd::Ref<cd::GameObject>& car;
    const cd::Ref<cd::GameObject>& bike;
    const cd::Ref<cd::GameObject>* markers[3];
  };
  const Row rows[4] = {
      {TrafficCar1, TrafficBike1, {&pos1, &pos2, &pos3}},
      {TrafficCar1forward, TrafficBike1forward, {&pos1forward, &pos2forward, &pos3forward}},
      {TrafficCar2, TrafficBike2, {&pos4, &pos5, &pos6}},
      {TrafficCar2forward, TrafficBike2forward, {&pos4forward, &pos5forward, &pos6forward}},
  };
  cd::Random& random = engine().random;
  for (const Row& row : rows) {
    // Both draws are made even when the level data left a marker or vehicle out, so the
    // sequence of draws stays the same for the rows that follow.
    const int lane = random.Range(1, PlateSpawn::Use2LaneStatic ? 3 : 4);
    const int kind = random.Range(1, 3);
    cd::GameObject* vehicle = (kind == 1 ? row.car : row.bike).get();
    cd::GameObject* marker = row.markers[lane - 1]->get();
    if (!vehicle || !marker) continue;
    vehicle->SetPosition(marker->Position());
    vehicle->SetActive(true);
  }
}
