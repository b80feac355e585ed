// The horn and the cover fade of a driving level, and the crowd placed at an interval.
#include "Scripts/Challenges/MultiplayerManager.h"
#include "Scripts/Challenges/PeopleControl.h"
#include "WeaponsFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"

namespace {

// A small JSON scene is loaded for each test, and its horn, cover and crowd are driven through an
// input axis, object activation and counted frames. The horn follows the axis, the cover's fade
// goes by ticks, and the crowd's countdown goes by game time. The crowd object starts inactive, so
// a test decides when the first set appears and can change its fields before that.
constexpr const char* kScene = R"({
  "assets": { "Honk": { "type": "AudioClip", "synth": "horn", "seconds": 0.5 } },
  "objects": [
    { "name": "Horn", "components": [ { "type": "AudioSource", "clip": "Honk" } ] },
    { "name": "Cover", "components": [ { "type": "Image", "colour": [0, 0, 0, 1] } ] },
    { "name": "Level", "components": [ { "type": "MultiplayerManager", "CarHornSound": "/Horn",
        "HaveBackgroundFade": true, "BackgroundFadeObj": "/Cover", "BackgroundFade": "/Cover",
        "FadeTimer": 1 } ] },
    { "name": "SpawnA", "position": [1, 0, 0] },
    { "name": "SpawnB", "position": [-1, 0, 4], "rotation": [0, 90, 0] },
    { "name": "Crowd", "active": false, "components": [ { "type": "PeopleControl",
        "Position": ["/SpawnA", "/SpawnB"], "AIPrefab": ["/Walker", "/Runner"],
        "RespawnTime": 11 } ] }
  ],
  "templates": [ { "name": "Walker" }, { "name": "Runner" } ]
})";

struct Crowd : WeaponsFixture {
  void SetUp() override {
    Load(kScene);
    horn = Get<cd::AudioSource>("/Horn");
    cover = Get<cd::Image>("/Cover");
    crowd = Get<PeopleControl>("/Crowd");
  }
  // A complete set is one Walker and one Runner, so counting Walkers counts sets, even where the
  // Runner has been skipped.
  int Sets() { return CountRoots("Walker"); }

  cd::AudioSource* horn = nullptr;
  cd::Image* cover = nullptr;
  PeopleControl* crowd = nullptr;
};

TEST_F(Crowd, TheHornSoundsOnlyAboveOneTenthAndAHeldHornIsOneSound) {
  struct Case {
    float axis;
    bool playing;
  };
  const Case cases[] = {{0, false}, {0.05f, false}, {0.1f, false}, {0.11f, true}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    // Each case starts from a sounding horn, so the silent cases show that the horn is stopped and
    // not merely left unstarted.
    input.SetAxis("CarHorn", 1);
    Run(1);
    ASSERT_TRUE(horn->IsPlaying());
    input.SetAxis("CarHorn", c.axis);
    Run(1);
    EXPECT_EQ(horn->IsPlaying(), c.playing);
  }
  // Held through several frames the clip plays on from where it is, not from its start.
  input.SetAxis("CarHorn", 1);
  Run(5);
  // Five frames are 0.1 s; a clip started again on each frame would not get past 0.05.
  EXPECT_GT(horn->Position(), 0.05);
}

TEST_F(Crowd, TheCoverFadeEndsOnTheHundredthTickAtAnyFrameRate) {
  for (double step : {0.02, 0.1, 0.001}) {
    SCOPED_TRACE(step);
    cover->SetAlpha(1);
    At("/Cover")->SetActive(true);
    int ticks = 0;
    // The limit of 200 ends the loop if the cover does not switch itself off.
    while (At("/Cover")->ActiveSelf() && ticks < 200) {
      Run(1, step);
      ++ticks;
    }
    // The same count for steps of 0.1 s and 0.001 s shows that the fade advances per frame, not by
    // elapsed time.
    EXPECT_EQ(ticks, 100);
  }
}

TEST_F(Crowd, ASetComesEveryRespawnTimeLessOneSecondsOfGameTimeAndNoneWhilePaused) {
  At("/Crowd")->SetActive(true);
  Run(1);
  EXPECT_EQ(Sets(), 1) << "one set on activation";
  EXPECT_EQ(CountRoots("Runner"), 1);
  cd::GameObject* runner = nullptr;
  for (cd::GameObject* r : engine.Roots())
    if (r->name == "Runner") runner = r;
  // The second prefab stands at the second spawn point and takes over its rotation too.
  EXPECT_EQ(runner->Position(), cd::Vec3(-1, 0, 4));
  EXPECT_NEAR(cd::ToEulerDegrees(runner->Rotation()).y, 90, 1e-3);

  struct Step {
    double seconds;
    int sets;
  };
  // RespawnTime 11: a new set each 10 s of game time (to the frame tick).
  for (const Step& s : {Step{9.9, 1}, Step{0.2, 2}, Step{9.8, 2}, Step{0.2, 3}}) {
    // Adding 0.5 rounds to whole frames: 9.9 s is 495. The checks fall at 9.9, 10.1, 19.9 and 20.1
    // s, just either side of each new set.
    Run(int(s.seconds / 0.02 + 0.5));
    EXPECT_EQ(Sets(), s.sets) << "at " << engine.time.levelTime << " s";
  }
  engine.time.timeScale = 0;
  // These 2000 frames would be 40 s and four sets if time were running.
  Run(2000);
  EXPECT_EQ(Sets(), 3) << "the countdown stands still while paused";
  engine.time.timeScale = 1;
  Run(500);
  EXPECT_EQ(Sets(), 4);
}

TEST_F(Crowd, ARespawnTimeOfOneOrLessPlacesASetEveryTickAndMissingSpawnPointsAreSkipped) {
  crowd->RespawnTime = 1;
  // Removes SpawnB, leaving the Runner, prefab 1, without a place.
  crowd->Position.pop_back();
  Run(1);  // the scene's first frame takes no time; a tick of no time counts nothing down
  At("/Crowd")->SetActive(true);
  Run(10);
  EXPECT_EQ(Sets(), 11) << "one on activation and one per frame tick";
  EXPECT_EQ(CountRoots("Runner"), 0);
  // Eleven sets lack the point, yet it is reported once.
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "has no spawn point for AIPrefab 1"), 1);
}

}  // namespace
