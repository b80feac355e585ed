// The occlusion picture on its own: what it hides and, above all, what it must never hide.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/OcclusionBuffer.h"

namespace cd {
namespace {

// A camera at the origin looking along +Z, 60 degrees high, 16:9, near plane at 0.3 m.
Mat4 ViewProj(Vec3 eye = Vec3(0), Vec3 at = Vec3(0, 0, 1)) {
  return glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f) *
         glm::lookAtLH(eye, at, Vec3(0, 1, 0));
}

Mat4 At(Vec3 p) {
  return glm::translate(Mat4(1), p);
}

// A wall 20 m wide and 10 m high, 1 m thick, its near face 20 m ahead.
class Occlusion : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer_.Begin(ViewProj(), Vec3(0));
    buffer_.AddBox(At(Vec3(0, 0, 20.5f)), Vec3(-10, -5, -0.5f), Vec3(10, 5, 0.5f));
  }
  bool Hidden(Vec3 centre, float half) const {
    return buffer_.Hidden(centre - Vec3(half), centre + Vec3(half));
  }
  OcclusionBuffer buffer_;
};

TEST_F(Occlusion, WhatStandsWhollyBehindAWallIsHiddenAndNothingElse) {
  struct Case {
    const char* what;
    Vec3 centre;
    float half;
    bool hidden;
  } cases[] = {
      {"a crate well behind the middle", {0, 0, 40}, 1, true},
      {"a house-sized box behind it", {0, 0, 60}, 4, true},
      {"a crate just in front of the wall", {0, 0, 18}, 1, false},
      {"a crate less than the margin behind the front face", {0, 0, 20.8f}, 0.5f, false},
      {"a crate peeking past the wall's side", {21, 0, 40}, 1, false},
      {"a crate behind the wall near its side", {17, 0, 40}, 1, true},
      {"a crate above the wall's top edge", {0, 10.5f, 40}, 1, false},
      {"a crate far out to the side", {40, 0, 40}, 1, false},
      {"a box bigger than the wall", {0, 0, 40}, 30, false},
      {"a box reaching behind the camera", {0, 0, 30}, 31, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Hidden(c.centre, c.half), c.hidden) << c.what;
}

// The outline's samples are taken at their centres: an edge that crosses a sample short of its
// centre still lets the box beside it be seen, however thin the visible sliver.
TEST_F(Occlusion, ABoxJustPastAnEdgeByLessThanASampleIsSeen) {
  // At 40 m a sample is half a metre wide; the wall's edge at x = 10 m (20 m away) stands at
  // 20 m at 40 m. Slide a thin post past it in steps much finer than a sample.
  for (float x = 20.001f; x < 20.6f; x += 0.002f)
    EXPECT_FALSE(buffer_.Hidden(Vec3(x, -1, 40), Vec3(x + 0.001f, 1, 40.1f))) << "post at " << x;
  EXPECT_TRUE(buffer_.Hidden(Vec3(18, -1, 40), Vec3(18.04f, 1, 40.1f))) << "well inside";
}

TEST(OcclusionBuffer, AWallCutByTheNearPlaneStillHidesWhatIsBehindIt) {
  // Standing beside a long wall that starts behind the camera: only its part in front counts.
  OcclusionBuffer b;
  b.Begin(ViewProj(Vec3(0), Vec3(1, 0, 1)), Vec3(0));
  b.AddBox(At(Vec3(5.5f, 0, 0)), Vec3(-0.5f, -5, -50), Vec3(0.5f, 5, 50));
  EXPECT_TRUE(b.Hidden(Vec3(20, -1, 20), Vec3(22, 1, 22)));
  EXPECT_FALSE(b.Hidden(Vec3(2, -1, 20), Vec3(4, 1, 22))) << "this side of the wall";
}

TEST(OcclusionBuffer, AnEmptyPictureHidesNothingAndBeginForgetsTheLastOne) {
  OcclusionBuffer b;
  b.Begin(ViewProj(), Vec3(0));
  EXPECT_TRUE(b.Empty());
  EXPECT_FALSE(b.Hidden(Vec3(-1, -1, 40), Vec3(1, 1, 42)));
  b.AddBox(At(Vec3(0, 0, 20)), Vec3(-10, -5, -0.5f), Vec3(10, 5, 0.5f));
  EXPECT_TRUE(b.Hidden(Vec3(-1, -1, 40), Vec3(1, 1, 42)));
  b.Begin(ViewProj(Vec3(0), Vec3(0, 0, -1)), Vec3(0));  // turned round: the wall is behind now
  b.AddBox(At(Vec3(0, 0, 20)), Vec3(-10, -5, -0.5f), Vec3(10, 5, 0.5f));
  EXPECT_TRUE(b.Empty());
  EXPECT_FALSE(b.Hidden(Vec3(-1, -1, -42), Vec3(1, 1, -40)));
  b.Begin(ViewProj(), Vec3(0));  // an eye inside a box (a camera in a wall) sees none of it
  b.AddBox(At(Vec3(0, 0, 5)), Vec3(-10, -5, -10), Vec3(10, 5, 10));
  EXPECT_TRUE(b.Empty());
}

}  // namespace
}  // namespace cd
