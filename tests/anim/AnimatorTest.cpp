/*
 * Drives an Animator through fixed 0.02 s frames and judges it by the rotations it gives to plain
 * scene objects. The tests write named parameters such as "Forward" and "DeathState", run frames
 * and then read the pose back through helpers that turn rotations into a leg angle, a count of
 * swings and a measure of uprightness. Within a test the steps build on each other: parameters and
 * pose carry over from one run of frames to the next, so their order matters. The closing tests
 * cover an object with no limbs and a component that sets a bool when its object is switched on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"

namespace cd {
namespace {

// A character as the level files build them: a root, a model under it, limbs under the model.
class AnimScene : public ::testing::Test {
 protected:
  AnimScene() {
    root = engine.CreateObject("Person");
    model = engine.CreateObject("Model", root);
    anim = root->AddComponent<Animator>();
    anim->body = model;
    anim->leftLeg = engine.CreateObject("LeftLeg", model);
    anim->rightLeg = engine.CreateObject("RightLeg", model);
    anim->leftArm = engine.CreateObject("LeftArm", model);
    anim->rightArm = engine.CreateObject("RightArm", model);
    anim->torso = engine.CreateObject("Torso", model);
    anim->head = engine.CreateObject("Head", model);
    // The first frame comes after every part is assigned, so the Animator never ticks with a
    // half-built figure.
    engine.Frame(0.02);
  }

  /// The left leg's swing in degrees, forward of straight down positive or negative.
  float LegAngle() const {
    // Turns the straight-down vector by the leg's own rotation and measures it in the YZ plane. An
    // unturned leg gives atan2(0, 1) = 0; one pointing to (0, -0.87, 0.5) gives about +30. Being
    // local, the angle ignores any tilt of the model.
    const Vec3 down = anim->leftLeg->LocalRotation() * Vec3(0, -1, 0);
    return glm::degrees(std::atan2(down.z, -down.y));
  }

  /// Runs `seconds` at 50 frames a second; returns how often the left leg swung through the
  /// middle, and its widest swing.
  std::pair<int, float> Walk(float seconds) {
    int crossings = 0;
    float widest = 0;
    float last = LegAngle();
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
      engine.Frame(0.02);
      const float a = LegAngle();
      // Zero counts as not positive, so a leg resting at exactly 0 adds no crossings. A full
      // stride, forward and back, adds two.
      if ((a > 0) != (last > 0)) ++crossings;
      widest = std::max(widest, std::abs(a));
      last = a;
    }
    return {crossings, widest};
  }

  // The height of the model's up axis in the world: 1 when standing, 0 when lying flat, -1 when
  // upside down.
  float BodyUpright() const { return (model->Rotation() * Vec3(0, 1, 0)).y; }

  EngineRunner engine;
  GameObject* root = nullptr;
  GameObject* model = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimScene, ParametersReadBackAndUnknownNamesReadZero) {
  EXPECT_EQ(anim->GetFloat("Forward"), 0.0f);
  EXPECT_FALSE(anim->GetBool("RunNow"));
  anim->SetFloat("Forward", 0.75f);
  anim->SetBool("RunNow", true);
  // Set and then cleared, so the false read below has to come from the later write.
  anim->SetBool("RunNow", false);
  anim->SetBool("DeathState", true);
  EXPECT_EQ(anim->GetFloat("Forward"), 0.75f);
  EXPECT_FALSE(anim->GetBool("RunNow"));
  EXPECT_TRUE(anim->GetBool("DeathState"));
  EXPECT_FALSE(anim->GetBool("Forward")) << "floats and bools are separate names";
  EXPECT_EQ(anim->GetFloat("DeathState"), 0.0f);
}

TEST_F(AnimScene, StandingKeepsTheLegsStillAndWalkingFasterStepsFasterAndWider) {
  auto [idleCrossings, idleSwing] = Walk(2);
  EXPECT_EQ(idleCrossings, 0);
  EXPECT_LT(idleSwing, 0.5f);

  anim->SetFloat("Forward", 0.35f);
  Walk(0.5f);  // the stride eases in
  // All three gaits are measured over the same 4 s, or 200 frames, so the crossing counts compare
  // directly as step rates.
  auto [slowCrossings, slowSwing] = Walk(4);
  anim->SetFloat("Forward", 1.0f);
  Walk(0.5f);
  auto [walkCrossings, walkSwing] = Walk(4);
  anim->SetBool("RunNow", true);
  Walk(0.5f);
  auto [runCrossings, runSwing] = Walk(4);

  EXPECT_GT(slowCrossings, 0);
  EXPECT_GT(walkCrossings, slowCrossings);
  EXPECT_GT(walkSwing, slowSwing);
  EXPECT_GT(runCrossings, walkCrossings);
  EXPECT_GT(runSwing, walkSwing);
  // Legs swing against each other.
  const Quat l = anim->leftLeg->LocalRotation(), r = anim->rightLeg->LocalRotation();
  EXPECT_NEAR(glm::angle(l), glm::angle(r), 1e-3f);
}

TEST_F(AnimScene, MovingTheObjectWalksWithoutAForwardParameter) {
  float widest = 0;
  for (int i = 0; i < 100; ++i) {
    // That is 0.03 m a frame, 3 m over the 100 frames. No parameter is set, so the stride can only
    // come from the object's change of position.
    root->SetPosition(root->Position() + Vec3(0, 0, 1.5f * 0.02f));  // 1.5 m/s
    engine.Frame(0.02);
    widest = std::max(widest, std::abs(LegAngle()));
  }
  EXPECT_GT(widest, 15.0f);
}

TEST_F(AnimScene, DeathLaysTheBodyDownAndPauseHoldsThePose) {
  anim->SetFloat("Forward", 1);
  Walk(1);
  anim->SetBool("DeathState", true);
  // The fall is requested before any scaled time can pass, so the 50 frames that follow must leave
  // it at its very start.
  engine.time.timeScale = 0;
  Walk(1);
  EXPECT_GT(BodyUpright(), 0.99f) << "nothing moves at time scale 0";
  EXPECT_EQ(anim->Fallen(), 0.0f);

  engine.time.timeScale = 1;
  Walk(0.3f);
  EXPECT_GT(anim->Fallen(), 0.0f);
  EXPECT_LT(anim->Fallen(), 1.0f) << "the fall takes about 0.6 s";
  // Together with the 0.3 s before, this makes 0.8 s, past the end of the fall; Fallen must stop
  // at exactly 1 and not run on.
  Walk(0.5f);
  EXPECT_EQ(anim->Fallen(), 1.0f);
  EXPECT_LT(std::abs(BodyUpright()), 0.01f) << "lying flat";
  EXPECT_LT((model->Rotation() * Vec3(0, 1, 0)).z, -0.99f) << "fell backwards";

  // "Forward" is still 1 here, so the exact comparisons after 2 s show that lying down overrides
  // walking.
  const Quat lying = model->LocalRotation();
  const Quat leg = anim->leftLeg->LocalRotation();
  Walk(2);
  EXPECT_EQ(model->LocalRotation(), lying);
  EXPECT_EQ(anim->leftLeg->LocalRotation(), leg) << "no walking on the ground";

  anim->SetBool("DeathState", false);
  // Getting up is much quicker than falling: five frames are enough to be upright again.
  Walk(0.1f);
  EXPECT_GT(BodyUpright(), 0.99f);
}

TEST(Animator, WorksWithoutAnyLimbsNamed) {
  EngineRunner engine;
  GameObject* o = engine.CreateObject("Bare");
  auto* anim = o->AddComponent<Animator>();
  anim->SetFloat("Forward", 1);
  for (int i = 0; i < 10; ++i) engine.Frame(0.02);
  anim->SetBool("DeathState", true);
  for (int i = 0; i < 50; ++i) engine.Frame(0.02);
  EXPECT_EQ(anim->Fallen(), 1.0f);
  // With no body assigned, the fall tips the Animator's own object.
  EXPECT_LT(std::abs((o->Rotation() * Vec3(0, 1, 0)).y), 0.01f);
}

}  // namespace
}  // namespace cd

namespace cd {
namespace {

TEST_F(AnimScene, AnObjectSwitchedOnCanTipTheBodyOver) {
  GameObject* money = engine.CreateObject("Money", root);
  // Switched off before the component is added, so its activation waits until the animator has
  // been assigned.
  money->SetActive(false);
  auto* fall = money->AddComponent<AnimatorBoolOnActivate>();
  // Only the animator is filled in; the checks below rely on the component's defaults setting
  // "DeathState" to true.
  fall->animator = anim;
  engine.Frame(0.02);
  EXPECT_FALSE(anim->GetBool("DeathState")) << "nothing while it is off";
  money->SetActive(true);
  // 1.2 s, about twice the length of the fall.
  for (int i = 0; i < 60; ++i) engine.Frame(0.02);
  EXPECT_TRUE(anim->GetBool("DeathState"));
  EXPECT_NEAR(anim->Fallen(), 1.0f, 1e-3f) << "lies on the ground";
  anim->SetBool("DeathState", false);
  // No frame runs between off and on, yet the switch still counts as a new activation and sets the
  // bool that was just cleared.
  money->SetActive(false);
  money->SetActive(true);  // shown again: the setting is applied again
  engine.Frame(0.02);
  EXPECT_TRUE(anim->GetBool("DeathState"));
}

}  // namespace
}  // namespace cd
