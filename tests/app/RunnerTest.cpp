// The runner from outside, as end-to-end tests and players meet it: flags, the headless log,
// timed events, the state dump and the refusal of broken level data.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/Runner.h"

namespace fs = std::filesystem;

namespace {

using Outcome = cd::test::RunnerOutcome;

// Runs the runner as a separate process with one command line and returns its exit code and
// output. The test for stored settings builds its own command instead, because it has to change
// the child's environment.
Outcome Citydrive(const std::string& args) {
  return cd::test::RunRunner(args);
}

// Gives each test its own folder for data, scene, event and dump files. The process id and the
// test name are both part of the folder name, so tests running at the same time in different
// processes don't meet in it.
struct Runner : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("cd_runner_" + std::to_string(getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A process id can come round again, so a folder left by an earlier run may already be there.
    // Clearing it first keeps old dumps and settings out of this test; remove_all accepts a folder
    // that does not exist.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The data folder is the same for every run within a test, so what one run stores is there for
  // the next. Only a new test starts with an empty one.
  std::string Data() const { return "--data-dir " + (dir / "data").string(); }
  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before its path is handed to the runner. A second call with the same name replaces the
  // text. A name with a subfolder needs that folder to exist, since ofstream creates none.
  std::string File(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  // Parsing throws when the file is missing or is not JSON, which fails the test. A dump left by
  // an earlier run under the same name would still parse, so loops that reuse a name check the
  // exit code first.
  nlohmann::json Dump(const std::string& name) const {
    std::ifstream in(dir / name);
    return nlohmann::json::parse(in);
  }
  // A path that is not in the dump reads as inactive, so only a true answer proves that the object
  // exists. The dump must hold an "objects" array.
  static bool ActiveIn(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
      if (o["path"] == path) return o["active"].get<bool>();
    return false;
  }
  fs::path dir;
};

}  // namespace

TEST_F(Runner, StartsTheMenuWhenTheNetworkIsThere) {
  // 400 frames of 0.02 s are 8 s of game time, in which the startup scene 0 has to finish its
  // check and hand over to the menu, scene 1. No --scene is given, so the run goes through the
  // startup.
  const Outcome r = Citydrive("--headless --dt 0.02 --frames 400 --network on " + Data() +
                              " --dump " + (dir / "on.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("info Internet connection is available.\n"), std::string::npos) << r.out;
  // Log lines begin with their level, as in "info " above, so looking for "error " finds an error
  // line wherever it stands in the output.
  EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
  const nlohmann::json dump = Dump("on.json");
  EXPECT_EQ(dump["scene"], 1);
  EXPECT_TRUE(ActiveIn(dump, "/Canvas/StartScreen")) << "the first visit opens on the start screen";
}

// Without --data-dir the stored settings go to $XDG_DATA_HOME/citydrive, else to SDL's folder
// for the app (on Linux under $HOME; on a phone the app's private storage).
TEST_F(Runner, StoredSettingsFindTheirFolderWithoutADataDir) {
  // The first case sets the variable and the second removes it, which leaves HOME to decide. The
  // expected paths are relative to the test's folder. {dir} is filled in below because the folder
  // is known only at run time.
  const struct {
    const char* env;
    const char* expected;
  } cases[] = {{"XDG_DATA_HOME={dir}/xdg", "xdg/citydrive/settings.db"},
               {"-u XDG_DATA_HOME", "home/.local/share/citydrive/settings.db"}};
  for (const auto& c : cases) {
    std::string env = c.env;
    // The 5 is the length of "{dir}". The second case has no such mark and stays as it is.
    if (const size_t at = env.find("{dir}"); at != std::string::npos)
      env.replace(at, 5, dir.string());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with -u. The first case becomes "-u XDG_DATA_HOME XDG_DATA_HOME=<dir>/xdg": env
    // takes its options before the assignments, so the variable is removed and then set to the
    // test's value.
    if (env.rfind("-u", 0) != 0) env = "-u XDG_DATA_HOME " + env;
    // HOME points into the test's folder in both cases, so the run does not write to the settings
    // of whoever runs the tests. Error output joins the pipe so that a failure message can show
    // it.
    const std::string cmd = "env " + env + " HOME=" + (dir / "home").string() + " " + CD_RUNNER +
                            " --headless --frames 5 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf;
    std::string out;
    // The pipe is read to its end before pclose. A child with more output than the pipe holds
    // would otherwise wait for a reader, or be cut off in the middle of writing.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // pclose waits for the child and returns its wait status, not the plain exit code; 0 means
    // that it ended normally with code 0.
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_TRUE(fs::exists(dir / c.expected)) << c.env << "\n" << out;
  }
}

TEST_F(Runner, ShowsTheRetryPanelWithoutNetworkAndItsButtonCloses) {
  const Outcome r = Citydrive("--headless --dt 0.02 --frames 400 --network off " + Data() +
                              " --dump " + (dir / "off.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("info No internet connection.\n"), std::string::npos) << r.out;
  const nlohmann::json dump = Dump("off.json");
  EXPECT_EQ(dump["scene"], 0);
  EXPECT_TRUE(ActiveIn(dump, "/Canvas/RetryPanel"));
  EXPECT_FALSE(ActiveIn(dump, "/Canvas/LoadingPanel"));
  EXPECT_TRUE(dump["settings"].is_object());

  // The network comes back too late, and the retry button closes the app early.
  const std::string events = File("events.json", R"([
    {"frame": 320, "network": "on"},
    {"frame": 330, "call": "/Startup:internetCheck.RetryConnection"}
  ])");
  // 100000 frames would be 2000 s of game time, so the run relies on the button at frame 330 to
  // end it. The network returns at frame 320, 6.4 s in, and the scene must still be 0 at the end:
  // neither its return nor the button loads the menu.
  const Outcome retry =
      Citydrive("--headless --dt 0.02 --frames 100000 --network off " + Data() + " --events " +
                events + " --dump " + (dir / "retry.json").string());
  EXPECT_EQ(retry.exitCode, 0) << retry.out;
  EXPECT_NE(retry.out.find("info Retrying to load the scene..."), std::string::npos) << retry.out;
  EXPECT_EQ(Dump("retry.json")["scene"], 0);
}

TEST_F(Runner, RefusesABrokenSceneFileWithItsNameAndPlace) {
  const std::string bad =
      File("bad.json", R"({"objects": [ {"name": "x", "components": [ {"type": "internetCheck",
          "CloseTime": "soon"} ]} ]})");
  const Outcome r = Citydrive("--headless --frames 10 " + Data() + " --scene-file " + bad);
  EXPECT_NE(r.exitCode, 0);
  // The place is a path through the JSON: first object, first component, then the field whose text
  // value stands where a number belongs.
  const std::string message =
      bad + ": /objects/0/components/0/CloseTime: expected a whole number, got a text";
  const size_t at = r.out.find(message);
  EXPECT_NE(at, std::string::npos) << r.out;
  // The search starts one character after the first hit, so it finds only a repeat. If there was
  // no first hit, npos + 1 wraps to 0, the search finds nothing again, and only the check above
  // fails.
  EXPECT_EQ(r.out.find(message, at + 1), std::string::npos) << "told once:\n" << r.out;
}

namespace {

// Two buttons side by side over the whole screen: the left one is held (a lamp is on while it
// is down), the right one tapped (it raises a flag). A timer offers a scene load.
const char* const kButtons = R"json({"objects": [
  {"name": "Lamp", "active": false, "position": [1, 2, 3], "rotation": [0, 90, 0]},
  {"name": "Flag", "active": false},
  {"name": "Timer", "components": [ {"type": "ObjectCloseTimer", "CloseTime": 1000} ]},
  {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
    {"name": "Hold", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]},
      {"type": "Button", "onPress": ["/Lamp:GameObject.SetActive(true)"],
                         "onRelease": ["/Lamp:GameObject.SetActive(false)"]} ]},
    {"name": "Tap", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]},
      {"type": "Button", "onClick": ["/Flag:GameObject.SetActive(true)"]} ]} ]} ]})json";

}  // namespace

TEST_F(Runner, EventsHoldPressesAndPressAtScreenPoints) {
  const std::string scene = File("buttons.json", kButtons);
  struct Case {
    const char* events;
    bool lamp, flag;
  };
  // A run lasts 20 frames of 0.02 s, or 0.4 s. A hold of 100 s from frame 5 outlasts it, so the
  // lamp is still on in the dump; a hold of 0.1 s is five frames, so the button is up again and
  // the lamp off. The points at x 480 lie on the left button, those at x 1440 and 1200 on the
  // right one. The flag needs both press and release on the right button, so a finger may move
  // within it.
  for (const Case& c : {
           Case{R"([{"frame": 5, "press": "/Canvas/Hold", "hold": 100}])", true, false},
           Case{R"([{"frame": 5, "press": "/Canvas/Hold", "hold": 0.1}])", false, false},
           Case{R"([{"frame": 5, "press": [1440, 540]}])", false, true},
           Case{R"([{"frame": 5, "press": [480, 540], "hold": 100}])", true, false},
           Case{R"([{"frame": 5, "press": [480, 540], "hold": 0.1}])", false, false},
           // A finger that moves: lifted off the button it went down on, it is no tap.
           Case{R"([{"frame": 5, "press": [1440, 540], "hold": 0.1, "to": [480, 540]}])", false,
                false},
           Case{R"([{"frame": 5, "press": [1440, 540], "hold": 0.1, "to": [1200, 200]}])", false,
                true},
       }) {
    const Outcome r = Citydrive("--headless --dt 0.02 --frames 20 " + Data() + " --scene-file " +
                                scene + " --events " + File("events.json", c.events) + " --dump " +
                                (dir / "dump.json").string());
    ASSERT_EQ(r.exitCode, 0) << c.events << "\n" << r.out;
    EXPECT_EQ(r.out.find("error "), std::string::npos) << c.events << "\n" << r.out;
    const nlohmann::json dump = Dump("dump.json");
    EXPECT_EQ(ActiveIn(dump, "/Lamp"), c.lamp) << c.events;
    EXPECT_EQ(ActiveIn(dump, "/Flag"), c.flag) << c.events;
  }
  // Each event breaks one rule: a point with a single coordinate, a negative hold, a value that is
  // valid JSON but beyond the range of a float (about 3.4e38), and a "to" without a "hold". The
  // answer must name the file and the event's index, 0.
  for (const char* wrong :
       {R"([{"frame": 1, "press": [1]}])", R"([{"frame": 1, "press": "/Canvas/Hold", "hold": -1}])",
        R"([{"frame": 1, "axis": "Throttle", "value": 1e39}])",
        R"([{"frame": 1, "press": [5, 5], "to": [1, 2]}])"}) {
    const Outcome r = Citydrive("--headless --frames 1 " + Data() + " --scene-file " + scene +
                                " --events " + File("wrong.json", wrong));
    EXPECT_EQ(r.exitCode, 2) << wrong << "\n" << r.out;
    EXPECT_NE(r.out.find("wrong.json: /0: expected"), std::string::npos) << r.out;
  }
}

TEST_F(Runner, TheDumpGivesWorldPositionsAndHeadings) {
  const Outcome r =
      Citydrive("--headless --frames 2 " + Data() + " --scene-file " +
                File("buttons.json", kButtons) + " --dump " + (dir / "dump.json").string());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // Without this flag the test would pass when the lamp is missing from the dump, as the loop
  // would then check nothing. The lamp is inactive, so this also shows that inactive objects are
  // listed.
  bool found = false;
  const nlohmann::json dump = Dump("dump.json");
  for (const auto& o : dump["objects"]) {
    if (o["path"] != "/Lamp") continue;
    found = true;
    // JSON numbers compare by value, so 1 equals 1.0 here. The heading gets a tolerance, since an
    // angle worked out from a rotation may be rounded.
    EXPECT_EQ(o["position"], nlohmann::json::array({1, 2, 3}));
    EXPECT_NEAR(o["heading"].get<double>(), 90, 1e-3);
  }
  EXPECT_TRUE(found);
}

TEST_F(Runner, ASceneFileStaysTheLevelWhenItIsLoadedAgain) {
  // Hiding the button first leaves a mark that only a fresh load removes. Had the scene not been
  // loaded again, the button would still be hidden; had a level without it been loaded, it would
  // not be in the dump. Both read as inactive and fail the last check.
  const std::string events = File("events.json", R"json([
    {"frame": 5, "call": "/Canvas/Hold:GameObject.SetActive(false)"},
    {"frame": 10, "call": "/Timer:ObjectCloseTimer.SceneLoad(4)"}
  ])json");
  const Outcome r = Citydrive("--headless --dt 0.02 --frames 30 --scene 4 " + Data() +
                              " --scene-file " + File("buttons.json", kButtons) + " --events " +
                              events + " --dump " + (dir / "dump.json").string());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const nlohmann::json dump = Dump("dump.json");
  EXPECT_EQ(dump["scene"], 4);
  EXPECT_TRUE(ActiveIn(dump, "/Canvas/Hold")) << "the file was loaded afresh";
}

TEST_F(Runner, LevelDataThatWouldTakeTheGameDownIsRefusedAndTheGameGoesOn) {
  struct Case {
    const char* what;
    const char* json;
    std::vector<std::string> lines;  // error lines, each told once
  };
  // The first case asks for pools of the largest 32-bit signed number. In the second, each road
  // piece carries a spawner of the same piece, so every copy would make further copies. Its
  // expected text stops at "/Road", which also matches a line about "/Roads", so one refusal in
  // all is allowed for the two.
  const Case cases[] = {
      {"pools of 2147483647",
       R"json({"templates": [ {"name": "Road", "children": [ {"name": "Lane"} ]}, {"name": "Car"} ],
               "objects": [
                 {"name": "Roads", "components": [ {"type": "RoadSpawner", "roadPrefab": "/Road",
                                                    "roadPoolSize": 2147483647} ]},
                 {"name": "Traffic", "components": [ {"type": "TrafficSpawner", "carPrefabs": ["/Car"],
                                                      "maxCars": 2147483647} ]} ]})json",
       {"error Spawn refused: /Road copied by RoadSpawner of /Roads would make more than 10000 "
        "objects copied in one frame; the game goes on without the copy.",
        "error Spawn refused: /Car copied by TrafficSpawner of /Traffic would make more than 10000 "
        "objects copied in one frame; the game goes on without the copy."}},
      {"a road spawner inside its own road piece",
       R"json({"templates": [ {"name": "Road", "components": [ {"type": "RoadSpawner", "roadPrefab": "/Road"} ]} ],
               "objects": [ {"name": "Roads", "components": [ {"type": "RoadSpawner", "roadPrefab": "/Road"} ]} ]})json",
       {"error Spawn refused: /Road copied by RoadSpawner of /Road"}},
  };
  for (const Case& c : cases) {
    const Outcome r = Citydrive("--headless --dt 0.02 --frames 30 " + Data() + " --scene-file " +
                                File("runaway.json", c.json));
    // The exit code shows that the refusal did not end the run. Only the first 4000 characters go
    // into a failure message, as a runaway level could fill the log.
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.out.substr(0, 4000);
    for (const std::string& line : c.lines) {
      const size_t at = r.out.find(line);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << line << "\n" << r.out.substr(0, 4000);
      EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << c.what << ": told once: " << line;
    }
  }
  // A file that never ends is not read at all.
  const Outcome zero = Citydrive("--headless --frames 10 " + Data() + " --scene-file /dev/zero");
  EXPECT_EQ(zero.exitCode, 1);
  // The whole output is compared, so nothing may be logged before or after the refusal.
  EXPECT_EQ(zero.out, "error /dev/zero: cannot be read (not a regular file)\n");
}

TEST_F(Runner, ChecksEveryLevelOfTheBuild) {
  const Outcome r = Citydrive("--check-levels");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("0 refused"), std::string::npos) << r.out;

  // The subfolder has to exist before File writes into it. The list names one real level, copied
  // from the source tree, and one that is absent, so the absent file is what the check has to
  // report.
  fs::create_directories(dir / "levels");
  File("levels/build.json", R"({"scenes": ["startup.json", "missing.json"]})");
  fs::copy_file(fs::path(CD_SOURCE_DIR) / "levels/startup.json", dir / "levels/startup.json");
  const Outcome broken = Citydrive("--check-levels --levels " + (dir / "levels").string());
  EXPECT_EQ(broken.exitCode, 1) << broken.out;
  EXPECT_NE(broken.out.find("missing.json: cannot be read"), std::string::npos) << broken.out;
}

// --timings names every start-up stage, the frame time after the warm-up and the memory with
// what the renderer and the sound hold; what is measured around a step of the start only when the
// start did its steps one at a time, since work done beside a step would count in it.
TEST_F(Runner, TimingsNameTheStagesTheFramesAndTheMemory) {
  for (const bool serial : {false, true}) {
    const Outcome r = Citydrive("--scene 1 --frames 62 --timings " + Data() + " --screenshot " +
                                (dir / "menu.png").string() + (serial ? " --serial-start" : ""));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    for (const char* line :
         {"timing services: ", "timing window-and-renderer: ", "timing scene-load: ",
          "timing first-frame: ", "timing interactive: ", "timing frame-median: ",
          "timing frame-p99: ", "memory peak-rss: ", "memory textures: ", "memory framebuffers: ",
          "memory sound: ", "memory the rest: "})
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // This compares two truth values, so it checks both ways: the lines must be present with
    // --serial-start and absent without it.
    for (const char* line : {"memory sound mixer: ", "memory driver at start-up: "})
      EXPECT_EQ(r.out.find(line) != std::string::npos, serial) << line << "\n" << r.out;
  }
}

TEST_F(Runner, WrongArgumentsSayWhatIsWrong) {
  struct Case {
    const char* args;
    const char* message;
  };
  // Some values are well formed and still wrong: 2026 is no leap year, so 29 February does not
  // exist in it, and insets of 400 on the left and right use up all 800 pixels of the width. Only
  // part of each message is compared, so the wording around it may change.
  for (const Case c :
       {Case{"--frames ten", "--frames takes a number of frames"},
        Case{"--network maybe", "--network takes on or off"},
        Case{"--dt 0", "--dt takes a step in seconds"},
        Case{"--scene", "--scene needs a scene index"}, Case{"--fly", "unknown flag '--fly'"},
        Case{"--screenshot x.png", "--screenshot needs --frames N"},
        Case{"--daily 2026-02-29",
             "--daily takes a day that exists, written YYYY-MM-DD, not "
             "'2026-02-29'"},
        Case{"--daily tomorrow", "--daily takes a day that exists"},
        Case{"--daily", "--daily needs a day, YYYY-MM-DD"},
        Case{"--dpi 0", "--dpi takes pixels per inch, from 50 to 1500, not '0'"},
        Case{"--dpi many", "--dpi takes pixels per inch"},
        Case{"--safe-area 10,0,0", "--safe-area takes four insets LEFT,TOP,RIGHT,BOTTOM"},
        Case{"--safe-area 10,0,-1,0", "--safe-area takes four insets"},
        Case{"--safe-area 10,0,0,0,5", "--safe-area takes four insets"},
        Case{"--size 800x600 --safe-area 400,0,400,0",
             "--safe-area leaves nothing of the 800x600 screen"}}) {
    const Outcome r = Citydrive(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  const Outcome events = Citydrive("--headless --frames 1 " + Data() + " --events " +
                                   File("e.json", R"([{"frame": 1, "jump": true}])"));
  // A bad events file ends with code 2, like a bad flag, while level data that cannot be read ends
  // with 1 in the tests above.
  EXPECT_EQ(events.exitCode, 2);
  EXPECT_NE(events.out.find("/0: expected one of \"call\""), std::string::npos) << events.out;
}

TEST_F(Runner, EverySceneOfTheBuildRunsWithoutAnErrorLine) {
  std::ifstream list(std::string(CD_SOURCE_DIR) + "/levels/build.json");
  // The count comes from the build's own list, so a level added there is played here without a
  // change to the test. The minimum below keeps a short or empty list from passing with hardly a
  // level played.
  const int scenes = static_cast<int>(nlohmann::json::parse(list)["scenes"].size());
  ASSERT_GE(scenes, 16);
  for (int scene = 0; scene < scenes; ++scene) {
    // Each scene gets 8 s of game time with the autopilot driving. The runs share one data folder,
    // so later scenes start with whatever earlier ones stored.
    const Outcome r = Citydrive("--headless --dt 0.02 --frames 400 --autopilot --scene " +
                                std::to_string(scene) + " " + Data());
    EXPECT_EQ(r.exitCode, 0) << "scene " << scene << "\n" << r.out;
    EXPECT_EQ(r.out.find("error "), std::string::npos) << "scene " << scene << "\n" << r.out;
  }
}

TEST_F(Runner, TheHeadlessDemoPlaysTwoCrashesAndShowsTheRecords) {
  // With neither --frames nor --scene, a headless run plays the demo and ends by itself.
  const Outcome r = Citydrive("--headless " + Data());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Each line is looked for on its own, from the start of the output, so their order is not
  // checked.
  for (const char* line : {"demo: first crash panel", "demo:   Time Taken: ",
                           "demo: continuing after a rewarded advert", "demo: second crash panel",
                           "demo:   ONLY 1 USAGE REMAINING", "demo: statistics panel",
                           "demo:   LONGEST RUN ", "demo:   TOTAL DISTANCE ", "demo:   TOP SPEED "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
}
