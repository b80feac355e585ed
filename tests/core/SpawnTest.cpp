// Templates, spawning with remapped references, and destruction now and after a delay.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "tests/core/Probe.h"

// Checks the life of objects from template to copy to removal. A template stays out of the live
// scene; Spawn copies its whole tree, points references within the tree at the copy and leaves
// those to outside objects as they are. Destroy works at the end of a frame or after a delay in
// game time, and the Ref handles held by a test show the moment an object is gone. As new scripts
// need an activation pass and a scene's first frame has a step of 0, the tests run frames between
// acting and checking.
TEST(Spawn, CopiesTheTreeAndRemapsReferencesInsideIt) {
  cd::EngineRunner engine;
  cd::GameObject* outside = engine.CreateObject("outside");
  cd::GameObject* plate = engine.CreateTemplate("Plate");
  cd::GameObject* marker = engine.CreateObject("Marker", plate);
  marker->tag = "Player";
  auto* self = plate->AddComponent<Probe>();
  self->target = plate;  // names itself: the copy must name the copy
  self->number = 7;
  auto* toOutside = marker->AddComponent<Probe>();
  toOutside->target = outside;  // outside the template: stays
  EXPECT_FALSE(plate->ActiveInScene());
  EXPECT_EQ(engine.Find("Plate"), nullptr) << "templates are not in the live scene";

  cd::GameObject* copy = engine.Spawn(*plate, {0, 0, 40}, cd::EulerDegrees({0, 90, 0}));
  ASSERT_NE(copy, plate);
  EXPECT_TRUE(copy->ActiveInScene());
  EXPECT_EQ(copy->Position(), cd::Vec3(0, 0, 40));
  auto* copied = copy->GetComponent<Probe>();
  EXPECT_EQ(copied->number, 7);
  EXPECT_EQ(copied->target.get(), copy);
  cd::GameObject* copiedMarker = copy->FindChild("Marker");
  ASSERT_NE(copiedMarker, nullptr);
  EXPECT_EQ(copiedMarker->tag, "Player");
  EXPECT_EQ(copiedMarker->GetComponent<Probe>()->target.get(), outside);
  // Spawned this frame, the copy's scripts act from the next activation pass on.
  EXPECT_FALSE(copied->IsActivated());
  engine.Frame(0.02);
  EXPECT_TRUE(copied->IsActivated());
  // The same frame went by for the template, but its scripts must not wake up.
  EXPECT_FALSE(self->IsActivated());
}

TEST(Destroy, TakesEffectAtTheEndOfTheFrameAndEmptiesReferences) {
  cd::EngineRunner engine;
  cd::GameObject* parent = engine.CreateObject("parent");
  cd::GameObject* child = engine.CreateObject("child", parent);
  auto* probe = child->AddComponent<Probe>();
  const cd::Ref<cd::GameObject> refParent = parent;
  const cd::Ref<cd::GameObject> refChild = child;
  const cd::Ref<Probe> refProbe = probe;
  engine.Frame(0.02);
  // Only the parent is named; its child and the child's script go with it, as the three references
  // show.
  engine.Destroy(parent);
  EXPECT_TRUE(refChild) << "still there until the end of the frame";
  engine.Frame(0.02);
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refProbe);
  EXPECT_EQ(engine.Find("child"), nullptr);
  // A new object may take the freed slot; old references stay empty.
  cd::GameObject* again = engine.CreateObject("again");
  EXPECT_FALSE(refChild);
  // The emptied reference must not give the new object, even if that sits in the same slot.
  EXPECT_NE(refChild.get(), again);
}

TEST(Destroy, AfterADelayOfGameTime) {
  cd::EngineRunner engine;
  const cd::Ref<cd::GameObject> plate = engine.CreateObject("plate");
  engine.Frame(0.02);
  engine.Destroy(plate.get(), 1.5);
  int frames = 0;
  // The reference turns false once the object is gone; the limit keeps the test from hanging if it
  // never goes.
  while (plate && frames < 200) {
    engine.Frame(0.02);
    ++frames;
  }
  // 1.5 s at 0.02 s a frame is 75 frames; the frame run before had a step of 0 and used up
  // nothing.
  EXPECT_EQ(frames, 75);
  // Paused, a delayed destruction waits.
  const cd::Ref<cd::GameObject> other = engine.CreateObject("other");
  engine.Destroy(other.get(), 0.1);
  engine.time.timeScale = 0;
  // These 50 frames are 1 s of real time, ten times the delay, but add no game time at scale 0.
  for (int i = 0; i < 50; ++i) engine.Frame(0.02);
  EXPECT_TRUE(other);
}

TEST(Destroy, SpawnAndDestroyManyKeepsTheSceneBounded) {
  cd::EngineRunner engine;
  cd::GameObject* t = engine.CreateTemplate("T");
  for (int i = 0; i < 5; ++i) engine.CreateObject("part", t)->AddComponent<Probe>();
  for (int i = 0; i < 200; ++i) {
    // Each copy has 6 objects and lives 0.1 s, about 5 frames, so only a few copies overlap
    // although 1200 objects are made in all.
    engine.Destroy(engine.Spawn(*t), 0.1);
    engine.Frame(0.02);
  }
  // 0.2 s more lets the last copies run out before the count.
  for (int i = 0; i < 10; ++i) engine.Frame(0.02);
  EXPECT_EQ(engine.ObjectCount(), 6u);  // the template alone
}
