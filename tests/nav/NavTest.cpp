/*
 * Checks that agents find their way over ground built from surfaces and obstacles, and that the
 * mesh beneath them refuses bad input. The scene tests share an engine with a Navigation attached
 * to it; a frame has to run before the first query, because surfaces join and the mesh is built
 * during frames. After that a destination gives a path at once, and further frames move the agent
 * along it. The last tests feed triangles straight to a mesh without an engine, and run an agent
 * in a scene that has no ground.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/Navigation.h"

namespace cd {
namespace {

// A 40 x 40 m square of ground with a 4 m wide, 12 m long block across the middle.
class NavScene : public ::testing::Test {
 protected:
  // The block is centred at height 2 and is 4 high, so it stands on the ground. It covers x from
  // -2 to 2 and z from -6 to 6, which leaves open ground on either side of it.
  NavScene() : nav(engine) {
    GameObject* ground = engine.CreateObject("Ground");
    ground->AddComponent<NavSurface>()->size = Vec3(40, 0, 40);
    block = engine.CreateObject("Block");
    block->SetPosition(Vec3(0, 2, 0));
    block->AddComponent<NavObstacle>()->size = Vec3(4, 4, 12);
  }

  NavAgent* MakeAgent(Vec3 at) {
    GameObject* o = engine.CreateObject("Walker");
    o->SetPosition(at);
    return o->AddComponent<NavAgent>();
  }

  // Height is ignored and the bounds are strict, so touching a face is not inside. The limits are
  // half the block's size and must change with it.
  static bool InsideBlock(Vec3 p) { return std::abs(p.x) < 2.0f && std::abs(p.z) < 6.0f; }

  // Declared before `nav`, which is constructed from it and must be destroyed first.
  EngineRunner engine;
  Navigation nav;
  GameObject* block = nullptr;
};

TEST_F(NavScene, AgentWalksAroundTheBlockAndStopsAtTheStoppingDistance) {
  NavAgent* agent = MakeAgent(Vec3(-10, 0, 0));
  agent->stoppingDistance = 0.5f;
  engine.Frame(0.02);  // activation; the mesh is built at the end of this frame
  ASSERT_TRUE(agent->SetDestination(Vec3(10, 0, 0)));
  // The path is ready without another frame. Even hugging the corners at (-2, 6) and (2, 6) it
  // measures 10 + 4 + 10 = 24 m, so 22 tells a detour from a straight walk.
  EXPECT_TRUE(agent->HasPath());
  // Around the block is longer than the 20 m straight line.
  EXPECT_GT(agent->RemainingDistance(), 22.0f);

  float widest = 0;
  // The cap of 600 frames is 12 seconds of game time. An agent that gets stuck ends the loop and
  // fails the distance check below instead of hanging the test.
  for (int i = 0; i < 600 && agent->RemainingDistance() > agent->stoppingDistance; ++i) {
    engine.Frame(0.02);
    const Vec3 p = agent->gameObject().Position();
    ASSERT_FALSE(InsideBlock(p)) << "walked through the block at frame " << i;
    widest = std::max(widest, std::abs(p.z));
  }
  EXPECT_LE(agent->RemainingDistance(), agent->stoppingDistance);
  EXPECT_GT(widest, 6.0f) << "never went round the end of the block";
  const Vec3 end = agent->gameObject().Position();
  EXPECT_NEAR(glm::length(end - Vec3(10, 0, 0)), 0.5f, 0.1f);

  // It faces the way it walked, and once there it stays.
  engine.Frame(0.02);
  // Compared exactly, so even a slight creep after arrival fails.
  EXPECT_EQ(agent->gameObject().Position(), end);
  EXPECT_LT(glm::length(agent->Velocity()), 1e-4f);
}

TEST_F(NavScene, AgentArrivesExactlyWithoutStoppingDistanceAndTurnsToItsMotion) {
  NavAgent* agent = MakeAgent(Vec3(-10, 0, 10));
  engine.Frame(0.02);
  ASSERT_TRUE(agent->SetDestination(Vec3(10, 0, 10)));
  // At z = 10 the way is clear of the block, so the motion is straight along +x. After 0.6 s a
  // forward x above 0.95 means within about 18 degrees of it.
  for (int i = 0; i < 30; ++i) engine.Frame(0.02);
  const Vec3 f = agent->gameObject().Forward();
  EXPECT_GT(f.x, 0.95f) << "turned toward +x while walking";
  // Waits for exactly zero: the remaining distance must end at 0, not at some small rest.
  for (int i = 0; i < 600 && agent->RemainingDistance() > 0; ++i) engine.Frame(0.02);
  EXPECT_EQ(agent->RemainingDistance(), 0.0f);
  EXPECT_NEAR(agent->gameObject().Position().x, 10.0f, 0.05f);
}

TEST_F(NavScene, AgentStandsStillAtTimeScaleZeroAndWhenStopped) {
  NavAgent* agent = MakeAgent(Vec3(-10, 0, 10));
  engine.Frame(0.02);
  ASSERT_TRUE(agent->SetDestination(Vec3(10, 0, 10)));
  engine.time.timeScale = 0;
  const Vec3 start = agent->gameObject().Position();
  for (int i = 0; i < 20; ++i) engine.Frame(0.02);
  EXPECT_EQ(agent->gameObject().Position(), start);

  engine.time.timeScale = 1;
  for (int i = 0; i < 20; ++i) engine.Frame(0.02);
  agent->Stop();
  for (int i = 0; i < 60; ++i) engine.Frame(0.02);  // brakes within 0.5 s at 8 m/s²
  const Vec3 halted = agent->gameObject().Position();
  engine.Frame(0.02);
  EXPECT_EQ(agent->gameObject().Position(), halted);
  // Stopping keeps the path, which is why Resume below carries on without a new destination.
  EXPECT_TRUE(agent->HasPath());
  agent->Resume();
  for (int i = 0; i < 10; ++i) engine.Frame(0.02);
  EXPECT_GT(agent->gameObject().Position().x, halted.x);
}

TEST_F(NavScene, FailedQueriesLeaveTheAgentStandingAndLogNothing) {
  NavAgent* agent = MakeAgent(Vec3(-10, 0, 10));
  engine.Frame(0.02);
  // Clears what the setup logged, so the final check sees only lines from the failed queries.
  // Thirty attempts would show even an occasional message.
  Log::Clear();
  const Vec3 start = agent->gameObject().Position();
  for (int i = 0; i < 30; ++i) {
    EXPECT_FALSE(agent->SetDestination(Vec3(500, 0, 500)));
    engine.Frame(0.02);
  }
  EXPECT_FALSE(agent->HasPath());
  // The distance is also 0 when there is no path, so 0 alone does not prove arrival.
  EXPECT_EQ(agent->RemainingDistance(), 0.0f);
  EXPECT_LT(glm::length(agent->gameObject().Position() - start), 1e-3f);
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(NavScene, WarpAndScriptMovesReplanFromTheNewPlace) {
  NavAgent* agent = MakeAgent(Vec3(-10, 0, 10));
  engine.Frame(0.02);
  ASSERT_TRUE(agent->SetDestination(Vec3(10, 0, 10)));
  ASSERT_TRUE(agent->Warp(Vec3(5, 3, 10)));  // snapped down onto the ground
  EXPECT_NEAR(agent->gameObject().Position().y, 0.0f, 0.2f);
  // The destination survives the warp and the path is planned anew at once: from x = 5 to x = 10
  // leaves 5 m, with no frame in between.
  EXPECT_NEAR(agent->RemainingDistance(), 5.0f, 0.1f);
  EXPECT_FALSE(agent->Warp(Vec3(300, 0, 0)));

  // Moves the object behind the agent's back, which the agent notices in the next frame. The
  // straight line to (10, 0, 10) is already 28.3 m, so a distance kept from before the move, 5 m,
  // would fail.
  agent->gameObject().SetPosition(Vec3(-10, 0, -10));
  engine.Frame(0.02);
  EXPECT_GT(agent->RemainingDistance(), 25.0f);
}

TEST_F(NavScene, SamplePositionFindsOnlyPointsWithinReach) {
  struct Case {
    Vec3 point;
    float reach;
    bool found;
    Vec3 nearest;
  };
  const Case cases[] = {
      {{3, 0, 12}, 1.0f, true, {3, 0, 12}},        // on the ground
      {{3, 5, 12}, 1.0f, false, {}},               // 5 m above it
      {{3, 5, 12}, 10.0f, true, {3, 0, 12}},       //
      {{25, 0, 12}, 1.0f, false, {}},              // 5 m beyond the edge
      {{25, 0, 12}, 10.0f, true, {19.2f, 0, 12}},  // the edge, less the radius and a cell
      {{0, 4, 0}, 1.0f, false, {}},                // on the roof: obstacles are not walked on
      // Out of all measure: no answer rather than a search that never ends (on 64-bit ARM).
      {{1e38f, 0, 0}, 1.0f, false, {}},
      {{-12, 0, 12}, 1e30f, true, {-12, 0, 12}},
  };
  engine.Frame(0.02);  // the surfaces join the scene
  for (const Case& c : cases) {
    // Starts far from each expected point, so a success that leaves the result unwritten is
    // caught.
    Vec3 got(-99);
    EXPECT_EQ(nav.SamplePosition(c.point, c.reach, got), c.found)
        << c.point.x << "," << c.point.y << "," << c.point.z << " within " << c.reach;
    if (c.found) {
      EXPECT_LT(glm::length(got - c.nearest), 0.35f) << got.x << "," << got.z;
    }
  }
}

TEST_F(NavScene, MeshFollowsObstaclesComingAndGoing) {
  engine.Frame(0.02);
  // The version tells one build from the next; it must rise once the block is gone.
  const unsigned built = nav.Version();
  std::vector<Vec3> path;
  ASSERT_TRUE(nav.Mesh().FindPath(Vec3(-10, 0, 0), Vec3(10, 0, 0), path));
  // A straight path holds just its start and end, so more than two points means corners around the
  // block.
  EXPECT_GT(path.size(), 2u);

  block->SetActive(false);
  engine.Frame(0.02);
  EXPECT_GT(nav.Version(), built);
  ASSERT_TRUE(nav.Mesh().FindPath(Vec3(-10, 0, 0), Vec3(10, 0, 0), path));
  EXPECT_EQ(path.size(), 2u) << "a straight line once the block is gone";
  // 3e38 is finite but close to the largest float, so squaring it overflows; the search must still
  // come back with a refusal.
  EXPECT_FALSE(nav.Mesh().FindPath(Vec3(-10, 0, 0), Vec3(3e38f, 0, 0), path));
}

TEST(NavMesh, BadGeometryIsRefusedWithAReason) {
  // Ordered so that (0, 1, 2) has its normal toward +y, which makes it a floor.
  const std::vector<Vec3> quad = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  struct Case {
    const char* what;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    const char* says;
  };
  const Case cases[] = {
      {"no triangles", quad, {}, "no triangles"},
      {"loose index", quad, {0, 1, 2, 0}, "multiple of 3"},
      {"index out of range", quad, {0, 1, 7}, "names vertex 7 of 4"},
      {"not a number", {{0, 0, 0}, {0, NAN, 10}, {10, 0, 10}}, {0, 1, 2}, "vertex 1"},
      {"a wall only", {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}, {0, 1, 2}, "walkable"},
  };
  for (const Case& c : cases) {
    // A fresh mesh for each case, so nothing carries over from an earlier build. After a refusal
    // it must also answer position queries with false.
    NavMesh mesh;
    Log::Clear();
    EXPECT_FALSE(mesh.Build(c.vertices, c.triangles, NavBuildSettings{})) << c.what;
    EXPECT_FALSE(mesh.IsReady()) << c.what;
    EXPECT_EQ(Log::Count(LogLevel::Error, c.says), 1) << c.what;
    Vec3 p;
    EXPECT_FALSE(mesh.SamplePosition(Vec3(5, 0, 5), 1.0f, p)) << c.what;
  }
  // The same four corners with sound indices do build, so the refusals above come from the defect
  // in each case and not from the quad or the settings.
  NavMesh mesh;
  EXPECT_TRUE(mesh.Build(quad, {0, 1, 2, 0, 2, 3}, NavBuildSettings{}));
  EXPECT_GT(mesh.PolygonCount(), 0);
}

// Having no ground is a valid scene: the destination is refused, and five frames must pass without
// a single log line.
TEST(Navigation, SceneWithoutSurfacesHasNoMeshAndAgentsStand) {
  EngineRunner engine;
  Navigation nav(engine);
  GameObject* o = engine.CreateObject("Walker");
  auto* agent = o->AddComponent<NavAgent>();
  Log::Clear();
  for (int i = 0; i < 5; ++i) engine.Frame(0.02);
  EXPECT_FALSE(nav.Mesh().IsReady());
  EXPECT_FALSE(agent->SetDestination(Vec3(3, 0, 0)));
  EXPECT_TRUE(Log::Lines().empty());
}

}  // namespace
}  // namespace cd
