// Timed routines: waits in game time, real time and for one frame, and how they end.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"

namespace {

// Records the level time and frame each time one of its routines resumes.
struct Waiter : cd::Component {
  CD_COMPONENT(Waiter)
  std::vector<double> resumedAt;
  std::vector<unsigned long long> frames;
  bool deactivateSelf = false;
  // Both clocks are kept because a wait can end without any level time having passed; the frame
  // number still tells when.
  void Mark() {
    resumedAt.push_back(time().levelTime);
    frames.push_back(time().frame);
  }
  cd::Routine Game(double s) {
    co_await cd::WaitGame{s};
    Mark();
  }
  cd::Routine Real(double s) {
    co_await cd::WaitReal{s};
    Mark();
  }
  cd::Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await cd::NextFrame{};
      Mark();
      // Switching the object off does not cut the routine short here; it runs on to its next wait
      // and is never resumed from there.
      if (deactivateSelf) gameObject().SetActive(false);
    }
  }
};

struct Routines : ::testing::Test {
  // The one frame activates the script, without which StartRoutine refuses, and also uses up the
  // scene's first frame with its step of 0, so that later frames count in full.
  Waiter* Make() {
    auto* w = engine.CreateObject("w")->AddComponent<Waiter>();
    engine.Frame(0.02);  // activation
    return w;
  }
  void Run(int frames, double step = 0.02) {
    for (int i = 0; i < frames; ++i) engine.Frame(step);
  }
  cd::EngineRunner engine;
};

}  // namespace

TEST_F(Routines, GameTimeWaitsFollowTheTimeScale) {
  struct Case {
    double scale;
    int framesToResume;  // frames of 0.02 s real time until a 1 s game-time wait ends
  };
  // At scale 1 a frame adds 0.02 s, so 1 s takes 50 frames. At 0.3 it adds 0.006 s, and 1 / 0.006
  // = 166.7 rounds up to 167. At 0 the wait never ends; -1 marks that case.
  for (const Case c : {Case{1, 50}, Case{0.3, 167}, Case{0, -1}}) {
    cd::EngineRunner e;
    auto* w = e.CreateObject("w")->AddComponent<Waiter>();
    e.Frame(0.02);
    e.time.timeScale = c.scale;
    w->StartRoutine(w->Game(1.0));
    int frame = 0;
    // The limit of 400 frames ends the loop for scale 0 and lies well above the 167 needed
    // otherwise.
    while (w->resumedAt.empty() && frame < 400) {
      e.Frame(0.02);
      ++frame;
    }
    if (c.framesToResume < 0) {
      EXPECT_TRUE(w->resumedAt.empty()) << "time scale 0 must hold game-time waits";
      EXPECT_EQ(e.RoutineCount(), 1u);
    } else {
      EXPECT_EQ(frame, c.framesToResume) << "scale " << c.scale;
    }
  }
}

TEST_F(Routines, RealTimeWaitsGoOnWhilePaused) {
  Waiter* w = Make();
  engine.time.timeScale = 0;
  w->StartRoutine(w->Real(0.25));
  // 12 frames make 0.24 s, just short of 0.25; the 13th makes 0.26 and ends the wait.
  Run(12);
  EXPECT_TRUE(w->resumedAt.empty());
  Run(1);
  ASSERT_EQ(w->resumedAt.size(), 1u);
  EXPECT_EQ(w->resumedAt[0], 0.0);  // no game time passed
}

TEST_F(Routines, AZeroWaitAndANextFrameWaitResumeInTheNextFrame) {
  Waiter* w = Make();
  const auto now = engine.time.frame;
  w->StartRoutine(w->Game(0));
  w->StartRoutine(w->Frames(3));
  Run(3);
  // A wait of 0 does not carry on at once but resumes one frame later, together with the first
  // NextFrame, hence now + 1 twice.
  EXPECT_EQ(w->frames, (std::vector<unsigned long long>{now + 1, now + 1, now + 2, now + 3}));
}

TEST_F(Routines, EndWithDeactivationDestructionAndSceneUnload) {
  Waiter* w = Make();
  w->StartRoutine(w->Game(0.1));
  w->gameObject().SetActive(false);
  // No frame has run since the object went off, so the routine must be dropped at once.
  EXPECT_EQ(engine.RoutineCount(), 0u);
  w->gameObject().SetActive(true);
  // 20 frames are 0.4 s, well past the 0.1 s wait, so a surviving routine would have shown itself.
  Run(20);
  EXPECT_TRUE(w->resumedAt.empty()) << "a reactivated script does not get its routine back";

  w->StartRoutine(w->Game(0.1));
  engine.Destroy(&w->gameObject());
  // Destruction happens at the end of a frame, so one must run. Its 0.02 s is too short for the
  // wait to end by itself.
  Run(1);
  EXPECT_EQ(engine.RoutineCount(), 0u);

  engine.SetSceneBuilder([](cd::Engine& e, int) {
    e.CreateObject("fresh");
    return true;
  });
  Waiter* v = Make();
  v->StartRoutine(v->Game(5));
  engine.LoadSceneNow(2);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(Routines, ARoutineMayDeactivateItsOwnObject) {
  Waiter* w = Make();
  w->deactivateSelf = true;
  w->StartRoutine(w->Frames(5));
  Run(4);
  // Four frames could have given four marks; the first one switched the object off.
  EXPECT_EQ(w->frames.size(), 1u);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveScriptIsRefusedWithAnErrorLine) {
  // Make() would run the activating frame, so the object is built by hand here.
  auto* w = engine.CreateObject("w")->AddComponent<Waiter>();  // not yet activated
  cd::Log::Clear();
  w->StartRoutine(w->Game(1));
  EXPECT_EQ(engine.RoutineCount(), 0u);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "not active"), 1);
}
