// Body and wheel paint: the palettes' buttons and the painted parts.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/Color/BodyColor.h"
#include "Scripts/Color/BodyColorControl.h"
#include "Scripts/Color/WheelColor.h"
#include "Scripts/Color/WheelColorControl.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {

using MaterialList = std::vector<std::shared_ptr<cd::Material>>;

// Each entry is an object of its own, and the tests compare pointers, so two palettes of the same
// size never count as equal even though their colours match: red 0, 0.1, 0.2 and so on.
MaterialList Palette(int n) {
  MaterialList list;
  for (int i = 0; i < n; ++i) list.push_back(cd::Material::Make({0.1f * float(i), 0, 0, 1}));
  return list;
}

// The colour index is a static of each control class, so it outlives the objects of one test.
// Resetting on both sides keeps a leftover such as 11 out of the next test;
// BodyAndWheelIndicesAreIndependent relies on starting from 0.
struct Paint : ::testing::Test {
  void SetUp() override {
    cd::GameState::ResetAll();
    cd::Log::Clear();
  }
  void TearDown() override { cd::GameState::ResetAll(); }

  // The renderer starts with `own`, which is in no palette, so a test can tell a part that was
  // never painted from one that was. Painting itself waits for the next engine frame.
  template <class Control>
  cd::MeshRenderer* Part(const char* name, const MaterialList& palette) {
    cd::GameObject* o = engine.CreateObject(name);
    auto* r = o->AddComponent<cd::MeshRenderer>();
    r->material = own;
    o->AddComponent<Control>()->material = palette;
    return r;
  }

  cd::EngineRunner engine;
  std::shared_ptr<cd::Material> own = cd::Material::Make({1, 1, 1, 1});
};

TEST_F(Paint, PaletteButtonsSetAndStepTheIndex) {
  BodyColor& body = *engine.CreateObject("BodyPalette")->AddComponent<BodyColor>();
  WheelColor& wheel = *engine.CreateObject("WheelPalette")->AddComponent<WheelColor>();
  // EndValue is the last index the step buttons reach, not a count: with 5, stepping on from 5
  // gives 0 and stepping back from 0 gives 5.
  body.EndValue = wheel.EndValue = 5;
  // Stepping back from 11 gives 10, so only the step forward brings an index above EndValue back
  // to 0. The numbered buttons pay no heed to EndValue: c12 sets 11 although it is 5 here.
  struct Case {
    const char* what;
    int from;
    std::function<void()> press;
    int32_t* index;
    int to;
  } cases[] = {
      {"body next", 2, [&] { body.NextColor(); }, &BodyColorControl::BDcolor, 3},
      {"body next at EndValue", 5, [&] { body.NextColor(); }, &BodyColorControl::BDcolor, 0},
      {"body next above EndValue", 11, [&] { body.NextColor(); }, &BodyColorControl::BDcolor, 0},
      {"body back", 3, [&] { body.BackColor(); }, &BodyColorControl::BDcolor, 2},
      {"body back at 0", 0, [&] { body.BackColor(); }, &BodyColorControl::BDcolor, 5},
      {"body back above EndValue", 11, [&] { body.BackColor(); }, &BodyColorControl::BDcolor, 10},
      {"body c1", 7, [&] { body.c1(); }, &BodyColorControl::BDcolor, 0},
      {"body c12", 0, [&] { body.c12(); }, &BodyColorControl::BDcolor, 11},
      {"wheel next", 4, [&] { wheel.NextColor(); }, &WheelColorControl::BDcolor, 5},
      {"wheel next at EndValue", 5, [&] { wheel.NextColor(); }, &WheelColorControl::BDcolor, 0},
      {"wheel next above EndValue", 11, [&] { wheel.NextColor(); }, &WheelColorControl::BDcolor, 0},
      {"wheel c7", 0, [&] { wheel.c7(); }, &WheelColorControl::BDcolor, 6},
      {"wheel c12", 0, [&] { wheel.c12(); }, &WheelColorControl::BDcolor, 11},
  };
  // The start index is written before each press, so no case depends on the one before it.
  for (const Case& c : cases) {
    *c.index = c.from;
    c.press();
    EXPECT_EQ(*c.index, c.to) << c.what;
  }
}

// The control's own NextColor goes round 0, 1, 2 by itself. No palette is assigned here, so the
// length of three cannot come from the list; the fourth step checks that the round goes on after
// the wrap.
template <class Control>
void StepsThroughThreeColours(cd::Engine& engine) {
  Control* part = engine.CreateObject("Part")->AddComponent<Control>();
  Control::BDcolor = 0;
  for (int expected : {1, 2, 0, 1}) {
    part->NextColor();
    EXPECT_EQ(Control::BDcolor, expected) << Control::kTypeName;
  }
  // An index already past the round goes to 0, not to 6.
  Control::BDcolor = 5;
  part->NextColor();
  EXPECT_EQ(Control::BDcolor, 0) << Control::kTypeName;
}

TEST_F(Paint, APartStepsThroughThreeColoursWhateverItsPalette) {
  StepsThroughThreeColours<BodyColorControl>(engine);
  StepsThroughThreeColours<WheelColorControl>(engine);
}

TEST_F(Paint, PartsShowTheIndexWithinOneFrameAndShareThePaletteEntry) {
  const MaterialList palette = Palette(3);
  // The index is set before the parts exist, so their very first frame has to pick it up without a
  // button press.
  BodyColorControl::BDcolor = 1;
  cd::MeshRenderer* door = Part<BodyColorControl>("Door", palette);
  cd::MeshRenderer* bonnet = Part<BodyColorControl>("Bonnet", palette);
  auto glass = cd::Material::Make({0, 0, 1, 0.5f});
  door->materials = {nullptr, glass};  // a composed mesh: part 1 keeps its own
  door->visible = false;
  engine.Frame(0.02);
  EXPECT_TRUE(door->visible) << "activation switches the renderer on";
  EXPECT_EQ(door->material, palette[1]);
  EXPECT_EQ(bonnet->material.get(), door->material.get()) << "assigned, not copied";
  EXPECT_EQ(door->materials[1], glass);

  // No part is told of the change; each reads the shared index in the frame, so both follow it
  // together.
  BodyColorControl::BDcolor = 2;
  engine.Frame(0.02);
  EXPECT_EQ(door->material, palette[2]);
  EXPECT_EQ(bonnet->material, palette[2]);
}

TEST_F(Paint, AnIndexOutsideThePaletteKeepsTheLastColour) {
  const MaterialList palette = Palette(3);
  // Index 7 in a palette of three is out of range from the start, so there is no earlier colour to
  // fall back on.
  BodyColorControl::BDcolor = 7;
  cd::MeshRenderer* door = Part<BodyColorControl>("Door", palette);
  engine.Frame(0.02);
  EXPECT_EQ(door->material, own) << "never painted: keeps the scene's material";

  // The bad values are one past the end of three entries, one below zero, and the index that c12
  // sets. Going through 0 first makes palette[0] the last good colour each time, so the check
  // cannot pass on a colour left by the previous round.
  for (int bad : {3, -1, 11}) {
    BodyColorControl::BDcolor = 0;
    engine.Frame(0.02);
    BodyColorControl::BDcolor = bad;
    engine.Frame(0.02);
    EXPECT_EQ(door->material, palette[0]) << bad;
  }
  // A bad index must not block later painting, and it counts as ordinary input, so no error is
  // logged.
  BodyColorControl::BDcolor = 2;
  engine.Frame(0.02);
  EXPECT_EQ(door->material, palette[2]);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(Paint, BodyAndWheelIndicesAreIndependent) {
  const MaterialList bodyPalette = Palette(3), wheelPalette = Palette(3);
  cd::MeshRenderer* door = Part<BodyColorControl>("Door", bodyPalette);
  cd::MeshRenderer* rim = Part<WheelColorControl>("Rim", wheelPalette);
  BodyColor& bodyButtons = *engine.CreateObject("BodyPalette")->AddComponent<BodyColor>();
  WheelColor& wheelButtons = *engine.CreateObject("WheelPalette")->AddComponent<WheelColor>();
  bodyButtons.EndValue = wheelButtons.EndValue = 2;
  engine.Frame(0.02);

  // c3 sets index 2, as the numbered buttons count from one and the index from zero. The rim must
  // stay on its own entry 0.
  bodyButtons.c3();
  engine.Frame(0.02);
  EXPECT_EQ(WheelColorControl::BDcolor, 0);
  EXPECT_EQ(door->material, bodyPalette[2]);
  EXPECT_EQ(rim->material, wheelPalette[0]);

  wheelButtons.NextColor();
  engine.Frame(0.02);
  EXPECT_EQ(BodyColorControl::BDcolor, 2);
  EXPECT_EQ(door->material, bodyPalette[2]);
  EXPECT_EQ(rim->material, wheelPalette[1]);
}

// Two frames but one error line: the missing renderer is reported once, not in each frame.
TEST_F(Paint, APartWithoutRendererIsReported) {
  cd::GameObject* o = engine.CreateObject("Bare");
  o->AddComponent<WheelColorControl>()->material = Palette(2);
  engine.Frame(0.02);
  engine.Frame(0.02);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "/Bare"), 1);
}

}  // namespace
