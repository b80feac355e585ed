// Presentation effects: fades, pulses, opening panels, rotations and self-removal.
#include <gtest/gtest.h>

#include "Scripts/Misc/DestroyObject.h"
#include "Scripts/Misc/ObjectFadeIn.h"
#include "Scripts/Misc/ObjectScale.h"
#include "Scripts/Misc/PanelAnimation.h"
#include "Scripts/Misc/RotateMISC.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"

namespace {

// With this step, 50 frames make one second of game time.
constexpr double kStep = 0.02;

struct Effects : ::testing::Test {
  void SetUp() override { cd::Log::Clear(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
  }
  cd::EngineRunner engine;
};

// Fades --------------------------------------------------------------------------------------

struct Fade : Effects {
  // The script, the image and the object to be hidden are one and the same, so finishing a
  // fade-out also switches off the script. The three colour channels differ, so a fade that
  // touched more than alpha would show. The two After objects start off.
  ObjectFadeIn* Make(float alpha) {
    cd::GameObject* o = engine.CreateObject("Fade");
    fade = o->AddComponent<ObjectFadeIn>();
    image = o->AddComponent<cd::Image>();
    image->colour = {0.2f, 0.4f, 0.6f, alpha};
    fade->BackgroundFade = image;
    fade->BackgroundFadeObj = o;
    for (int i = 0; i < 2; ++i) {
      cd::GameObject* after = engine.CreateObject("After" + std::to_string(i));
      after->SetActive(false);
      fade->ObjectSetActiveAfterFadeIn.push_back(after);
    }
    return fade;
  }
  bool AfterOn() const {
    return engine.FindPath("/After0")->ActiveSelf() && engine.FindPath("/After1")->ActiveSelf();
  }
  ObjectFadeIn* fade = nullptr;
  cd::Image* image = nullptr;
};

// Alpha goes from 0 to 0.3, which is below the stop of 0.5, then to 0.6. The step is taken whole,
// so alpha can end above the stop. The objects come on in the same tick that passes it.
TEST_F(Fade, FadesInPastTheStopOnceThenActivatesItsObjects) {
  Make(0)->FadeIn = true;
  fade->FadeTimer = 0.3f;
  fade->FadeStop = 0.5f;
  fade->HaveObjectActiveAfterFadeIn = true;
  engine.time.timeScale = 0;  // per frame tick: a paused game fades all the same
  Frames(1);
  EXPECT_FLOAT_EQ(image->colour.a, 0.3f);
  EXPECT_FALSE(AfterOn());
  Frames(1);
  EXPECT_FLOAT_EQ(image->colour.a, 0.6f) << "not clamped at the stop";
  EXPECT_TRUE(AfterOn());
  // Once alpha has reached the stop, further ticks leave it at 0.6. Red and blue keep their
  // starting values throughout.
  Frames(5);
  EXPECT_FLOAT_EQ(image->colour.a, 0.6f);
  EXPECT_FLOAT_EQ(image->colour.r, 0.2f);
  EXPECT_FLOAT_EQ(image->colour.b, 0.6f);

  engine.FindPath("/After1")->SetActive(false);
  Frames(1);
  EXPECT_TRUE(AfterOn()) << "activation repeats on every tick";
}

TEST_F(Fade, AFadeInStartingAtTheStopOnlyActivatesItsObjects) {
  // At 0.5 alpha equals the stop and takes no step, so the comparison is strict. At 0.9 it is not
  // pulled back down to the stop either.
  for (float start : {0.5f, 0.9f}) {
    Make(start)->FadeIn = true;
    fade->FadeTimer = 0.1f;
    fade->FadeStop = 0.5f;
    fade->HaveObjectActiveAfterFadeIn = true;
    Frames(1);
    EXPECT_FLOAT_EQ(image->colour.a, start);
    EXPECT_TRUE(AfterOn()) << start;
    // Removes the first round's After0 and After1. Otherwise the second round would have two
    // objects under each path, and AfterOn could find the old ones that are already on.
    engine.DestroyAll();
  }
}

TEST_F(Fade, FadesOutAndKeepsFalling) {
  // 0.3 falls to 0.2 and 0.1 in two frames and reaches zero in the third, which hides the object.
  // As the script sits on that object, the fade ends there.
  Make(0.3f)->FadeOut = true;
  fade->FadeTimer = 0.1f;
  Frames(2);
  EXPECT_TRUE(fade->gameObject().ActiveSelf()) << "0.1 is not yet transparent";
  Frames(1);
  EXPECT_FALSE(fade->gameObject().ActiveSelf());

  // On another object the script goes on: the alpha has no lower bound.
  cd::GameObject* holder = engine.CreateObject("Holder");
  // This script takes over the same image at an alpha of about 0 and hides a different object,
  // Overlay. Its own holder stays on, so two ticks bring alpha to -0.2.
  auto* f = holder->AddComponent<ObjectFadeIn>();
  f->BackgroundFade = image;
  f->BackgroundFadeObj = engine.CreateObject("Overlay");
  f->FadeOut = true;
  f->FadeTimer = 0.1f;
  Frames(2);
  EXPECT_NEAR(image->colour.a, -0.2f, 1e-5);
  EXPECT_FALSE(f->BackgroundFadeObj->ActiveSelf());
}

TEST_F(Fade, InAndOutTogetherStepUpThenDown) {
  Make(0.2f)->FadeIn = true;
  fade->FadeOut = true;
  fade->FadeTimer = 0.1f;
  fade->FadeStop = 0.5f;
  // Each tick adds 0.1 and takes 0.1 off again, so three ticks end at the starting 0.2.
  Frames(3);
  EXPECT_NEAR(image->colour.a, 0.2f, 1e-5) << "below the stop the two steps cancel";
  // With the stop at 0.1, an alpha of 0.2 is already past it and the upward step is skipped. The
  // downward step alone gives 0.1.
  fade->FadeStop = 0.1f;
  Frames(1);
  EXPECT_NEAR(image->colour.a, 0.1f, 1e-5) << "above the stop only the fade-out steps";
}

// Pulse -------------------------------------------------------------------------------------

TEST_F(Effects, PulseTurnsWhenTheYScaleLeavesItsRange) {
  cd::GameObject* text = engine.CreateObject("Text");
  auto* pulse = engine.CreateObject("Pulse")->AddComponent<ObjectScale>();
  pulse->TextScale = text;
  pulse->MinValue = 0.9f;
  pulse->MaxValue = 1.25f;
  pulse->ScaleFactorX = 0.2f;
  pulse->ScaleFactorY = 0.1f;
  pulse->ScaleFactorZ = 0;
  // The scale turns after it has left the range, so it overshoots by a step at both ends: 1.2 is
  // still within 1.25, 1.3 is not, and the next tick goes down. At the bottom it reaches 0.8
  // before rising.
  const float ys[] = {1.1f, 1.2f, 1.3f, 1.2f, 1.1f, 1.0f, 0.9f, 0.8f, 0.9f};
  for (float y : ys) {
    Frames(1);
    EXPECT_NEAR(text->LocalScale().y, y, 1e-5);
  }
  EXPECT_NEAR(text->LocalScale().x, 0.8f, 1e-5) << "x follows the same turns: 3 up, 5 down, 1 up";
  // A factor of zero leaves its axis at the original scale.
  EXPECT_FLOAT_EQ(text->LocalScale().z, 1);
}

TEST_F(Effects, PulseFarBelowItsRangeFlipsBetweenTwoScales) {
  cd::GameObject* text = engine.CreateObject("Text");
  // Starting at 0.5, one step of 0.1 cannot reach the minimum of 0.9. Each tick ends outside the
  // range and turns the direction again, so the scale goes 0.6, 0.5, 0.6 and so on without
  // climbing into the range.
  text->SetLocalScale(cd::Vec3(0.5f));
  auto* pulse = engine.CreateObject("Pulse")->AddComponent<ObjectScale>();
  pulse->TextScale = text;
  pulse->MinValue = 0.9f;
  pulse->MaxValue = 1.2f;
  pulse->ScaleFactorX = pulse->ScaleFactorY = pulse->ScaleFactorZ = 0.1f;
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    EXPECT_NEAR(text->LocalScale().y, i % 2 == 0 ? 0.6f : 0.5f, 1e-5) << i;
  }
}

// Panel -------------------------------------------------------------------------------------

struct Panel : Effects {
  // The animation runs on an object of its own and scales another one. Step, initial and final
  // scales are given per axis so that the stop conditions can be tested separately.
  PanelAnimation* Make(cd::Vec3 step, cd::Vec3 initial, cd::Vec3 final) {
    panelObj = engine.CreateObject("Panel");
    panel = engine.CreateObject("Anim")->AddComponent<PanelAnimation>();
    panel->PanelObj = panelObj;
    panel->ScaleFactorX = step.x;
    panel->ScaleFactorY = step.y;
    panel->ScaleFactorZ = step.z;
    panel->InitialScaleX = initial.x;
    panel->InitialScaleY = initial.y;
    panel->InitialScaleZ = initial.z;
    panel->FinalScaleX = final.x;
    panel->FinalScaleY = final.y;
    panel->FinalScaleZ = final.z;
    return panel;
  }
  cd::Vec3 Scale() const { return panelObj->LocalScale(); }
  cd::GameObject* panelObj = nullptr;
  PanelAnimation* panel = nullptr;
};

TEST_F(Panel, OpensUntilAStepLandsOnTheFinalScale) {
  // Quarters are exact in binary, so y lands on 1 after four steps.
  Make({0.25f, 0.25f, 0.25f}, {0, 0, 0}, {2, 1, 5});
  Frames(4);  // the first tick (activation frame) grows too
  EXPECT_EQ(Scale(), cd::Vec3(1, 1, 1));
  // y landing exactly on its final scale stops all three axes, although x is still short of 2 and
  // z short of 5.
  Frames(10);
  EXPECT_EQ(Scale(), cd::Vec3(1, 1, 1));

  // Closing puts the initial scale back at once, without an animation, and lets the opening start
  // over.
  panel->ClosePanel();
  EXPECT_EQ(Scale(), cd::Vec3(0, 0, 0));
  Frames(4);
  EXPECT_EQ(Scale(), cd::Vec3(1, 1, 1)) << "opens again after closing";
}

TEST_F(Panel, StepsThatNeverLandStopOnlyThroughZ) {
  // The scales go 0.15, 0.45, 0.75, 1.05 and skip 1. For x and y only an exact match would stop
  // the growth, while z stops it as soon as it is at or past its final scale.
  Make({0.3f, 0.3f, 0.3f}, {0.15f, 0.15f, 0.15f}, {1, 1, 1});
  Frames(50);
  EXPECT_NEAR(Scale().y, 1.05f, 1e-5) << "x and y stepped past 1";
  EXPECT_NEAR(Scale().z, 1.05f, 1e-5);
  // Compared exactly with the later scale, since even one more tiny step would mean that the panel
  // had not stopped.
  const cd::Vec3 open = Scale();
  Frames(5);
  EXPECT_EQ(Scale(), open);
}

TEST_F(Panel, WithoutZStepAndNoExactLandingItGrowsWithoutEnd) {
  // z has no step and stays at 0.5, below its final 1, so it cannot stop the growth. y skips 1 as
  // before and after 100 ticks stands at 30.15. The wider tolerance allows for rounding in that
  // many additions.
  Make({0.3f, 0.3f, 0}, {0.15f, 0.15f, 0.5f}, {1, 1, 1});
  Frames(100);
  EXPECT_NEAR(Scale().y, 0.15f + 100 * 0.3f, 1e-3);
  EXPECT_FLOAT_EQ(Scale().z, 0.5f);
}

// Rotation ----------------------------------------------------------------------------------

TEST_F(Effects, RotatesAboutItsOwnAxesInGameTime) {
  cd::GameObject* o = engine.CreateObject("Fan");
  o->SetLocalRotation(cd::EulerDegrees({0, 90, 0}));  // its own x axis is now world -z
  auto* r = o->AddComponent<RotateMISC>();
  // The value is in degrees per second: 50 frames of 0.02 s turn the object by 90 degrees.
  r->X = 90;
  engine.Frame(kStep);  // the first frame has no game time
  Frames(50);           // one second
  const cd::Vec3 right = o->Right(), forward = o->Forward();
  EXPECT_NEAR(right.z, -1, 1e-4) << "turning about its own x leaves that axis alone";
  EXPECT_NEAR(forward.y, -1, 1e-4) << "a quarter turn pitches its forward axis straight down";

  // Exact equality is right for the pause, as no rotation at all may be applied while game time
  // stands still.
  const cd::Quat before = o->LocalRotation();
  engine.time.timeScale = 0;
  Frames(10);
  EXPECT_EQ(o->LocalRotation(), before);
}

// Self-removal ------------------------------------------------------------------------------

TEST_F(Effects, ATimerOfZeroRemovesTheObjectAtTheEndOfItsFirstTick) {
  cd::GameObject* o = engine.CreateObject("Spark");
  o->AddComponent<DestroyObject>()->Timer = 0;
  // A Ref turns false once its object is gone, so it can be tested after the removal, where a raw
  // pointer would dangle. The child has no timer and must go with its parent.
  cd::Ref<cd::GameObject> child = engine.CreateObject("Glow", o);
  cd::Ref<cd::GameObject> self = o;
  engine.Frame(kStep);
  EXPECT_FALSE(self);
  EXPECT_FALSE(child);
}

TEST_F(Effects, TheRemovalWaitsForGameTime) {
  cd::GameObject* o = engine.CreateObject("Smoke");
  o->AddComponent<DestroyObject>()->Timer = 0.5f;
  cd::Ref<cd::GameObject> self = o;
  engine.Frame(kStep);  // the request
  engine.time.timeScale = 0;
  // Two real seconds, four times the timer, pass without game time.
  Frames(100);
  EXPECT_TRUE(self) << "paused: no game time passes";
  engine.time.timeScale = 1;
  // 0.5 s is 25 frames of 0.02 s. After 24 of them, 0.48 s, the object still exists; the next
  // frame removes it.
  Frames(24);
  EXPECT_TRUE(self);
  Frames(1);
  EXPECT_FALSE(self);
}

}  // namespace
