// The frame loop, activation, finding, events, the random source and the game-state registry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Event.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "platform/core/Resident.h"
#include "tests/core/Probe.h"

// Drives an engine frame by frame and checks what its scripts saw. Probe and TraceSubsystem append
// to one shared list, so a single comparison fixes the order of activation, physics ticks, the
// world step, frame ticks, scene swaps and the end of the frame. The Frame fixture empties that
// list before each test, and some tests empty it again to look at one stretch alone. New scripts
// act only once a frame has activated them, and a scene's first frame has a step of 0, so many
// tests run a frame before they measure. The other tests cover events, random numbers, freed heap
// and operations called by text.
CD_REGISTER(Probe);

namespace {

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is a function's static and outlives each test; entries left by an earlier test
    // would otherwise come first in the next comparison.
    Trace().clear();
    engine.AddSubsystem(&world);
  }
  cd::EngineRunner engine;
  TraceSubsystem world;
};

}  // namespace

// Turns another object on from its activation.
struct Switcher : cd::Component {
  CD_COMPONENT(Switcher)
  cd::GameObject* other = nullptr;
  // `other` is used unchecked, so it must be set before the frame that activates this script.
  void OnActivate() override { other->SetActive(true); }
};

// Asks for a scene load from its frame tick.
struct Loader : cd::Component {
  CD_COMPONENT(Loader)
  void OnFrameTick() override { engine().LoadScene(3); }
};

TEST_F(Frame, RunsItsStepsInOrder) {
  engine.CreateObject("a")->AddComponent<Probe>()->id = "a";
  engine.CreateObject("b")->AddComponent<Probe>()->id = "b";
  engine.Frame(0.02);  // first frame of a scene: step 0, so no physics tick
  EXPECT_EQ(Trace(), (std::vector<std::string>{"a:activate", "b:activate", "a:frame", "b:frame",
                                               "world:end"}));
  Trace().clear();
  engine.Frame(0.02);
  // With a step above 0 the physics ticks come first, then the world step and its contacts, then
  // the frame ticks, so a frame tick sees the physics results of its own frame.
  EXPECT_EQ(Trace(),
            (std::vector<std::string>{"a:physics", "b:physics", "world:step", "world:contacts",
                                      "a:frame", "b:frame", "world:end"}));
}

TEST_F(Frame, TimeStepsAndPhysicsTicksFollowTheTimeScale) {
  engine.CreateObject("a")->AddComponent<Probe>()->id = "a";
  // Even 0.05 s of real time counts as 0 in the first frame of a scene.
  engine.Frame(0.05);
  EXPECT_EQ(engine.time.realStep, 0.0);
  EXPECT_EQ(engine.time.levelTime, 0.0);
  struct Case {
    double scale, real;
    int physicsTicks;
  };
  // The expected counts fit a physics tick of 0.02 s and a cap of 0.1 s on the real step: 0.04
  // gives 2 ticks; 0.5 is cut to 0.1 and gives 5; 0.2 is cut to 0.1, scaled by 0.3 to 0.03, and
  // gives 1 with 0.01 left over. Scale 0 adds no game time and so no tick.
  for (const Case c : {Case{1, 0.04, 2}, Case{1, 0.5, 5}, Case{0.3, 0.2, 1}, Case{0, 0.1, 0}}) {
    engine.time.timeScale = c.scale;
    Trace().clear();
    // The level clock keeps adding up over the cases, so each case is measured as a difference.
    const double before = engine.time.levelTime;
    engine.Frame(c.real);
    const double clamped = std::min(c.real, cd::Time::kMaxRealStep);
    EXPECT_DOUBLE_EQ(engine.time.realStep, clamped);
    EXPECT_DOUBLE_EQ(engine.time.gameStep, clamped * c.scale);
    EXPECT_DOUBLE_EQ(engine.time.levelTime - before, clamped * c.scale);
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "a:physics"), c.physicsTicks)
        << "scale " << c.scale << " real " << c.real;
  }
}

TEST_F(Frame, ActivationSwitchedOnByAnActivationHappensInTheSamePass) {
  cd::GameObject* b = engine.CreateObject("b");
  b->AddComponent<Probe>()->id = "b";
  b->SetActive(false);
  // b stands before a in scene order and was off when the pass began, so a single walk down the
  // list would miss it; the pass has to pick up what its own activations switch on.
  engine.CreateObject("a")->AddComponent<Switcher>()->other = b;
  engine.Frame(0.02);
  EXPECT_EQ(Trace().front(), "b:activate");
  // Switcher writes nothing to the trace and a first frame has no physics tick, so b's frame tick
  // follows directly.
  EXPECT_EQ(Trace()[1], "b:frame");
}

TEST_F(Frame, DeactivationStopsTicksAndReactivationDoesNotActivateAgain) {
  cd::GameObject* parent = engine.CreateObject("parent");
  cd::GameObject* child = engine.CreateObject("child", parent);
  child->AddComponent<Probe>()->id = "c";
  engine.Frame(0.02);
  parent->SetActive(false);
  // The child keeps its own switch on and is off only through its parent, which is why turning the
  // parent on is enough to bring it back.
  EXPECT_FALSE(child->ActiveInScene());
  EXPECT_TRUE(child->ActiveSelf());
  Trace().clear();
  engine.Frame(0.02);
  engine.Frame(0.02);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"world:step", "world:contacts", "world:end",
                                               "world:step", "world:contacts", "world:end"}));
  parent->SetActive(true);
  engine.Frame(0.02);
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "c:activate"), 0);
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "c:reactivate"), 1);
  // The trace was emptied after the parent went off, so this says only that no deactivation came
  // later, not whether switching off raised one.
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "c:deactivate"), 0);
}

TEST_F(Frame, ScriptsOfAnInactiveObjectAreNotActivatedUntilItIsOn) {
  cd::GameObject* o = engine.CreateObject("o");
  o->SetActive(false);
  o->AddComponent<Probe>()->id = "o";
  engine.Frame(0.02);
  EXPECT_TRUE(std::find(Trace().begin(), Trace().end(), "o:activate") == Trace().end());
  o->SetActive(true);
  engine.Frame(0.02);
  // The first frame leaves just "world:end" at index 0. The second frame has a physics tick, so
  // index 1 also shows that activation comes before physics.
  EXPECT_EQ(Trace()[1], "o:activate");  // right after the first frame's end
}

TEST_F(Frame, FindsObjectsAndComponentsInSceneOrder) {
  cd::GameObject* a = engine.CreateObject("car");
  cd::GameObject* b = engine.CreateObject("car");
  a->AddComponent<Probe>()->id = "first";
  b->AddComponent<Probe>()->id = "second";
  engine.Frame(0.02);
  EXPECT_EQ(engine.Find("car"), a);
  EXPECT_EQ(engine.FindComponent<Probe>()->id, "first");
  // Two objects share a name here, and lookup by name or by type skips the one that is off, so
  // both answers move on to b.
  a->SetActive(false);
  EXPECT_EQ(engine.Find("car"), b);
  EXPECT_EQ(engine.FindComponent<Probe>()->id, "second");
  EXPECT_EQ(engine.Find("nothing"), nullptr);
  // The inner call puts "mid" under b and the outer one puts "leaf" under "mid". FindPath starts
  // at the scene's roots with a leading slash, while FindChild takes a path relative to its
  // object.
  cd::GameObject* leaf = engine.CreateObject("leaf", engine.CreateObject("mid", b));
  EXPECT_EQ(engine.FindPath("/car/mid/leaf"), leaf);  // the first "car" that has such a child
  EXPECT_EQ(b->FindChild("mid/leaf"), leaf);
  EXPECT_EQ(leaf->Path(), "/car/mid/leaf");

  // The answer follows every change of what is live: back again, destroyed, not yet activated.
  a->SetActive(true);
  // No frame is needed here: the script was activated earlier, so it is found again as soon as its
  // object is on.
  EXPECT_EQ(engine.FindComponent<Probe>()->id, "first");
  engine.Destroy(a);
  engine.Frame(0.02);
  EXPECT_EQ(engine.FindComponent<Probe>()->id, "second");
  engine.Destroy(b);
  engine.Frame(0.02);
  EXPECT_EQ(engine.FindComponent<Probe>(), nullptr);
  engine.CreateObject("late")->AddComponent<Probe>()->id = "late";
  EXPECT_EQ(engine.FindComponent<Probe>(), nullptr) << "not live before its activation";
  engine.Frame(0.02);
  ASSERT_NE(engine.FindComponent<Probe>(), nullptr);
  EXPECT_EQ(engine.FindComponent<Probe>()->id, "late");
}

TEST_F(Frame, TransformsComposeThroughParents) {
  cd::GameObject* p = engine.CreateObject("p");
  p->SetPosition({10, 0, 0});
  p->SetRotation(cd::EulerDegrees({0, 90, 0}));
  cd::GameObject* c = engine.CreateObject("c", p);
  // The parent's quarter turn carries local +Z to world +X, so the child lands at 10 + 1 = 11 on x
  // and 0 on z.
  c->SetLocalPosition({0, 0, 1});  // one metre ahead of the parent, which faces +X
  EXPECT_NEAR(c->Position().x, 11, 1e-5);
  EXPECT_NEAR(c->Position().z, 0, 1e-5);
  EXPECT_NEAR(p->Forward().x, 1, 1e-5);
  const unsigned v = c->TransformVersion();
  p->SetPosition({0, 0, 0});
  // Only the parent moved, yet the child's version must rise too, or whoever compares versions
  // would keep an outdated pose.
  EXPECT_GT(c->TransformVersion(), v);
  c->SetParent(nullptr);  // keeps its world pose
  EXPECT_NEAR(c->Position().x, 1, 1e-5);
  c->LookAt({1, 0, 10});
  EXPECT_NEAR(c->Forward().z, 1, 1e-5);
  // None of the angles is near 90 degrees, where different triples can describe one rotation, so
  // the same three numbers must come back.
  const cd::Vec3 e = cd::ToEulerDegrees(cd::EulerDegrees({10, 20, 30}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

// World matrices are cached; every way of moving something above an object must show in it.
TEST_F(Frame, CachedWorldPosesFollowEveryMoveAboveThem) {
  cd::GameObject* a = engine.CreateObject("a");
  cd::GameObject* b = engine.CreateObject("b", a);
  cd::GameObject* leaf = engine.CreateObject("leaf", b);
  cd::GameObject* other = engine.CreateObject("other");
  other->SetPosition({0, 100, 0});
  leaf->SetLocalPosition({0, 0, 1});
  struct Case {
    const char* what;
    std::function<void()> move;
    cd::Vec3 expected;
  };
  // The moves build on one another, so their order matters. The leaf starts at (0,0,1); the
  // grandparent's move adds 5 on x; the parent's turn swings the offset from +Z to +X, giving 5 +
  // 1 = 6; scaling the grandparent by 2 doubles that offset, giving 7.
  const Case cases[] = {
      {"grandparent moves", [&] { a->SetPosition({5, 0, 0}); }, {5, 0, 1}},
      {"parent turns", [&] { b->SetLocalRotation(cd::EulerDegrees({0, 90, 0})); }, {6, 0, 0}},
      {"grandparent scales", [&] { a->SetLocalScale({2, 2, 2}); }, {7, 0, 0}},
      {"parent moves to another root",
       [&] {
         // The parent stands at (5,0,0), which is 100 below the new root. When that root drops to
         // 0 the parent goes to y = -100, and the leaf's offset, no longer doubled, is 1 again: x
         // = 6.
         b->SetParent(other);  // keeps its world position and turn, not the scale it had
         other->SetPosition({0, 0, 0});
       },
       {6, -100, 0}},
  };
  for (const Case& c : cases) {
    const unsigned before = leaf->TransformVersion();
    (void)leaf->WorldMatrix();  // fills the cache
    c.move();
    EXPECT_GT(leaf->TransformVersion(), before) << c.what;
    // Column 3 of a glm matrix is the translation. Position() is checked as well, so that both
    // ways of reading the pose agree after each move.
    const cd::Vec3 p = cd::Vec3(leaf->WorldMatrix()[3]);
    EXPECT_NEAR(glm::length(p - c.expected), 0, 1e-4) << c.what << ": " << p.x << " " << p.y
                                                      << " " << p.z;
    EXPECT_NEAR(glm::length(leaf->Position() - c.expected), 0, 1e-4) << c.what;
  }
}

TEST_F(Frame, SceneLoadsHappenAtTheEndOfTheFrame) {
  std::vector<int> built;
  engine.SetSceneBuilder([&](cd::Engine& e, int index) {
    built.push_back(index);
    e.CreateObject("scene" + std::to_string(index))->AddComponent<Probe>()->id =
        "s" + std::to_string(index);
    return true;
  });
  cd::GameObject* keeper = engine.CreateObject("keeper");
  engine.KeepAcrossLoads(keeper);
  ASSERT_TRUE(engine.LoadSceneNow(0));
  engine.Frame(0.02);
  engine.Frame(0.02);
  // The loader joins a scene that is already running, so its request comes in a frame with a
  // physics tick, and the trace can show that the old scene finishes its ticks first.
  engine.FindPath("/scene0")->AddComponent<Loader>();
  Trace().clear();
  engine.Frame(0.02);  // Loader activates and asks; the probe still ticks in this frame
  EXPECT_EQ(engine.SceneIndex(), 3);
  EXPECT_EQ(built, (std::vector<int>{0, 3}));
  // The old scene is taken down and the new one built before the subsystems end the frame. The new
  // probe is absent from the list because it activates only in the next frame.
  EXPECT_EQ(Trace(),
            (std::vector<std::string>{"s0:physics", "world:step", "world:contacts", "s0:frame",
                                      "s0:deactivate", "s0:destroy", "world:end"}));
  EXPECT_EQ(engine.Find("scene0"), nullptr);
  EXPECT_NE(engine.Find("keeper"), nullptr);
  engine.Frame(0.05);
  EXPECT_EQ(engine.time.levelTime, 0.0);  // the first frame of the new scene
  EXPECT_EQ(Trace().back(), "world:end");
  EXPECT_NE(std::find(Trace().begin(), Trace().end(), "s3:activate"), Trace().end());
}

// Freed blocks between live ones stay in the heap until given back: 32 MB of small blocks freed
// but for every 64th leave holes the C library keeps; released, they leave memory.
TEST(Memory, FreedHeapBetweenLiveBlocksGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the sanitizer's or another C library's allocator";
#else
  constexpr size_t kBlock = 4096, kBlocks = 8192;
  // The block at index 8191 is one of those kept (8191 % 64 is 63), so the newest block stays in
  // use and the free space below it cannot simply be cut off the end of the heap.
  std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
  for (auto& b : blocks) {
    b = std::make_unique<char[]>(kBlock);
    b[0] = 1;
  }
  for (size_t i = 0; i < kBlocks; ++i)
    if (i % 64 != 63) blocks[i].reset();
  const size_t held = cd::ResidentBytes();
  cd::ReleaseFreeMemory();
  const size_t released = cd::ResidentBytes();
  // A reading of 0 bytes would say nothing about what was given back.
  ASSERT_GT(held, 0u);
  // About 31.5 MB was freed, and half of the 32 MB has to go. The margin is added on the left
  // because subtracting unsigned sizes would wrap if memory had grown.
  EXPECT_LT(released + 16 * 1024 * 1024, held) << held << " -> " << released << " bytes";
#endif
}

TEST(Events, ListenersAreCalledInOrderAndCanLeave) {
  cd::Event e;
  std::string calls;
  const auto a = e.Add([&] { calls += "a"; });
  e.Add([&] { calls += "b"; });
  e.Raise();
  e.Remove(a);
  e.Raise();
  // The first raise gives "ab"; with the first listener gone, the second adds only "b".
  EXPECT_EQ(calls, "abb");
  EXPECT_TRUE(e.HasListeners());
  // A listener that removes itself while the event is raised is still called this time only.
  cd::Event self;
  // Add returns the id only after the listener has been made, so the listener captures the
  // variable by reference and reads it when called.
  cd::Event::Id id = 0;
  int n = 0;
  id = self.Add([&] {
    ++n;
    self.Remove(id);
  });
  self.Raise();
  self.Raise();
  EXPECT_EQ(n, 1);
}

TEST(RandomSource, IsSeededAndStaysInItsRanges) {
  cd::Random a(42), b(42);
  // Equal seeds must give equal sequences, draw by draw.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
  cd::Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // The whole-number range leaves out its upper end, so only -2, -1, 0, 1 and 2 can come up, and
    // 2000 draws must show all five. The float range may return its upper end.
    const int v = r.Range(-2, 3);
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);
    seen.insert(v);
    const float f = r.Range(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    EXPECT_LE(f, 2.5f);
    EXPECT_LE(glm::length(r.InsideUnitSphere()), 1.0f);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.Range(4, 4), 4);  // an empty range gives its start
}

TEST(Operations, ParseAndCallByName) {
  cd::EngineRunner engine;
  auto* p = engine.CreateObject("Canvas")->AddComponent<Probe>();
  engine.Frame(0.02);
  EXPECT_TRUE(cd::CallOperation(engine, "Probe.Bump(2)"));
  // The part before the colon picks the object by path; without it the component is looked for by
  // type name. The two calls add 2 and -5, hence -3.
  EXPECT_TRUE(cd::CallOperation(engine, "/Canvas:Probe.Bump(-5)"));
  EXPECT_EQ(p->number, -3);
  cd::Log::Clear();
  // Each text breaks one thing: an argument that is no number, a missing argument, an unknown
  // operation, an unknown component, an unknown path, a space for the colon, and no dot. Each must
  // log exactly one error and leave the number alone.
  for (const char* bad : {"Probe.Bump(x)", "Probe.Bump", "Probe.Nothing", "Nobody.Bump(1)",
                          "/Missing:Probe.Bump(1)", "/Canvas Probe.Bump(1)", "Bump"})
    EXPECT_FALSE(cd::CallOperation(engine, bad)) << bad;
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "Operation"), 7);
  EXPECT_EQ(p->number, -3);

  cd::GameObject* panel = engine.CreateObject("Panel", &p->gameObject());
  EXPECT_TRUE(cd::CallOperation(engine, "/Canvas/Panel:GameObject.SetActive(false)"));
  EXPECT_FALSE(panel->ActiveSelf());
  // The panel is off at this point, so a path must reach inactive objects too, or nothing could be
  // switched back on this way.
  EXPECT_TRUE(cd::CallOperation(engine, "/Canvas/Panel:GameObject.Toggle"));
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FALSE(cd::CallOperation(engine, "/Canvas/Panel:GameObject.SetActive(maybe)"));
  // GameObject operations need a path, as there is no single object they could mean.
  EXPECT_FALSE(cd::CallOperation(engine, "GameObject.Toggle"));
}
