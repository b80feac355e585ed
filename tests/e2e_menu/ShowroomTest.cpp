// The showroom: stepping through the cars, the paint chosen for the car on display, the graphics
// choice, and the paint arriving on the same car in a level started from the menu.
#include <gtest/gtest.h>

#include "PlayedGame.h"
#include "Scripts/CityManager.h"
#include "Scripts/Color/BodyColorControl.h"
#include "Scripts/Color/WheelColorControl.h"
#include "Scripts/MenuManager.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"

namespace {

const char* const kWheels[] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
constexpr size_t kRimPart = 1;  // a wheel mesh's parts: the tyre, then the rim

// The name of the material the renderer at `path` draws part `part` with.
std::string MaterialOf(PlayedGame& t, const std::string& path, size_t part = 0) {
  const cd::MeshRenderer* r = t.Get<cd::MeshRenderer>(path);
  const cd::Material* m = r ? r->MaterialFor(part) : nullptr;
  return m ? m->name : "<none>";
}

using Showroom = PlayedGame;

TEST_F(Showroom, ThePaintChosenInTheShowroomIsOnTheCarInTheLevel) {
  Start();
  game->store().SetInt("Car2Status", 1);  // the Cruiser was bought in an earlier session
  Open(kMenu);
  Press("/Canvas/StartScreen/Play");
  Call("/Menu:MenuManager.SelectCar(1)");
  Press("/Canvas/CarSelect/Paint/Body3");   // body paint index 3
  Press("/Canvas/CarSelect/Paint/Wheel3");  // wheel paint index 2
  Frame();                                  // the painted parts repaint on their frame tick

  const std::string car = "/Showroom/Turntable/Car1";
  const auto* bodyPalette = Get<BodyColorControl>(car + "/body");
  const auto* wheelPalette = Get<WheelColorControl>(car + "/wheelFL");
  ASSERT_TRUE(bodyPalette && wheelPalette);
  const std::string body = bodyPalette->material.at(3)->name;
  const std::string rim = wheelPalette->material.at(2)->name;
  EXPECT_EQ(MaterialOf(*this, car + "/body"), body);
  for (const char* w : kWheels) EXPECT_EQ(MaterialOf(*this, car + "/" + w, kRimPart), rim) << w;

  // DRIVE, the highway, the normal driving style: the level loads at the end of the frame.
  Press("/Canvas/CarSelect/Car1Buttons/Play");
  Press("/Canvas/CarSelect/Levels/Box/Highway");
  Press("/Canvas/DriveMode/Box/Normal");
  Arrive(kHighway);

  EXPECT_EQ(MaterialOf(*this, "/Car1/body"), body);
  for (const char* w : kWheels)
    EXPECT_EQ(MaterialOf(*this, std::string("/Car1/") + w, kRimPart), rim) << w;
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(Showroom, StepsThroughTheCarsAndKeepsOrResetsThePaintAsEachButtonSays) {
  Start();
  Open(kMenu);
  Press("/Canvas/StartScreen/Play");
  auto onDisplay = [&] {
    int shown = -1, count = 0;
    for (int i = 0; i < 4; ++i) {
      if (!Shown("/Showroom/Turntable/Car" + std::to_string(i))) continue;
      shown = i;
      ++count;
      EXPECT_TRUE(Shown("/Canvas/CarSelect/Car" + std::to_string(i) + "Buttons")) << i;
    }
    EXPECT_EQ(count, 1) << "one car at a time";
    return shown;
  };
  EXPECT_EQ(onDisplay(), 0);

  // NextCar walks 1, 2, 3 and wraps round to the first car; each step clears both paints.
  for (int expected : {1, 2, 3, 0}) {
    Press("/Canvas/CarSelect/Paint/Body2");
    Press("/Canvas/CarSelect/Paint/Wheel2");
    Press("/Canvas/CarSelect/Next");
    EXPECT_EQ(onDisplay(), expected);
    EXPECT_EQ(CityManager::CarSelect, expected);
    EXPECT_EQ(BodyColorControl::BDcolor, 0);
    EXPECT_EQ(WheelColorControl::BDcolor, 0);
  }
  Press("/Canvas/CarSelect/Back");
  EXPECT_EQ(onDisplay(), 3) << "back from the first car is the last";

  // Picking a car directly clears the body paint only: the wheels keep theirs.
  Press("/Canvas/CarSelect/Paint/Body4");
  Press("/Canvas/CarSelect/Paint/Wheel3");
  Call("/Menu:MenuManager.SelectCar(2)");  // no one button picks a car directly
  Frame();
  EXPECT_EQ(onDisplay(), 2);
  EXPECT_EQ(BodyColorControl::BDcolor, 0);
  EXPECT_EQ(WheelColorControl::BDcolor, 2);
  const auto* wheelPalette = Get<WheelColorControl>("/Showroom/Turntable/Car2/wheelFL");
  ASSERT_NE(wheelPalette, nullptr);
  EXPECT_EQ(MaterialOf(*this, "/Showroom/Turntable/Car2/wheelFL", kRimPart),
            wheelPalette->material.at(2)->name);

  // Graphics: 1 switches the levels' shadows off; 2 is no choice and leaves it so.
  Call("/Menu:MenuManager.GraphicsSet(1)");
  Call("/Menu:MenuManager.GraphicsSet(2)");
  EXPECT_EQ(CityManager::ShadowSelect, 1);
  Call("/Menu:MenuManager.SelectSceneToLoad(2)");
  Arrive(kHighway);
  const auto* sun = Get<cd::DirectionalLight>("/Sun");
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->shadows, cd::ShadowMode::None);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
