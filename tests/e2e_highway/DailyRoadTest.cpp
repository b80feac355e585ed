// The daily road through the whole game: the day's road and traffic, a run that replays bit for
// bit with its ghost level all the way, the records on the crash panel, the week of days kept,
// the menu's button, and a runner killed during a run keeping the last committed best run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Scripts/Highway/Daily/DailyDate.h"
#include "Scripts/Highway/Daily/DailyRoad.h"
#include "platform/core/Operations.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/DailyRuns.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace {

using e2e::kPooledHighway;

constexpr const char* kDay = "2026-12-24";

// Timed inputs as the runner's --events gives them: at frame N, set an axis.
struct AxisAt {
  int frame;
  const char* axis;
  float value;
};
// Full throttle, then a swerve into the left-hand fence some seconds after the drive-off.
const std::vector<AxisAt> kSwerveAt500 = {{1, "Throttle", 1}, {500, "Steering", -0.4f}};
const std::vector<AxisAt> kSwerveAt700 = {{1, "Throttle", 1}, {700, "Steering", -0.4f}};

bool SameBits(const std::vector<cd::PoseSample>& a, const std::vector<cd::PoseSample>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(cd::PoseSample)) == 0;
}

struct DailyRoadRun : e2e::PlayFixture {
  /// The day's road, as --daily starts it.
  void StartDay(const std::string& day) {
    botDrives = false;
    DailyRoad::Day = day;
    ASSERT_TRUE(engine().LoadSceneNow(kPooledHighway)) << game->SceneFailure();
  }
  DailyRoad& Daily() {
    DailyRoad* d = engine().FindComponent<DailyRoad>();
    EXPECT_NE(d, nullptr);
    return *d;
  }
  /// Plays the inputs from the level's first frame until the crash panel is up (false if it never
  /// came within `maxFrames`); `each` runs after every frame.
  bool PlayUntilCrash(const std::vector<AxisAt>& inputs, int maxFrames,
                      const std::function<void(int)>& each = {}) {
    for (int f = 1; f <= maxFrames; ++f) {
      for (const AxisAt& a : inputs)
        if (a.frame == f) game->input().SetAxis(a.axis, a.value);
      Frame();
      if (::testing::Test::HasFatalFailure()) return false;
      if (each) each(f);
      if (CrashPanelUp()) return true;
    }
    return false;
  }
  /// What the day draws: the traffic pool's cars in the order they were made, and of each car
  /// out on the road its paint and its lane. (Not how far along: that follows the player's car,
  /// which a second game in one process does not drive exactly alike.)
  std::string TrafficPrint() {
    std::ostringstream out;
    for (const cd::GameObject* o : engine().Roots()) {
      if (o->name.rfind("Traffic", 0) != 0) continue;
      out << o->name;
      if (o->ActiveInScene()) {
        std::vector<cd::MeshRenderer*> parts;
        o->GetComponentsInChildren(parts);
        for (const cd::MeshRenderer* r : parts)
          if (!r->materials.empty() && r->materials[0]) out << " " << r->materials[0]->name;
        out << " in lane " << std::lround(o->Position().x * 10);
      }
      out << "; ";
    }
    return out.str();
  }
};

TEST_F(DailyRoadRun, TheSameDayGivesTheSameRoadAndTrafficAndOtherDaysDiffer) {
  auto road = [&](const std::string& day) {
    StartGame();
    StartDay(day);
    Run(900);  // the drive-off, then the car rolls on by itself: fifteen seconds of traffic
    return TrafficPrint();
  };
  const std::string first = road(kDay);
  EXPECT_NE(first.find(" in lane "), std::string::npos) << "traffic is out on the road: " << first;
  EXPECT_EQ(road(kDay), first);
  EXPECT_NE(road("2026-12-25"), first);
  EXPECT_NE(road("2025-12-24"), first);
}

// Restarting from the crash panel, in the same run of the app, with the same inputs: the same
// run again, level with its ghost.
TEST_F(DailyRoadRun, ARestartWithTheSameInputsDrivesTheSameRunAgain) {
  StartDay(kDay);
  ASSERT_TRUE(PlayUntilCrash(kSwerveAt500, 1500));
  const std::vector<cd::PoseSample> first = Daily().track;
  game->input().SetAxis("Steering", 0);
  game->input().SetAxis("Throttle", 0);
  ASSERT_NO_FATAL_FAILURE(Tap("/Canvas/CrashPanel/Box/Restart"));
  ASSERT_TRUE(RunUntil([&] { return Active("/Canvas/GhostBox"); }, 300));
  std::vector<std::string> gaps;
  ASSERT_TRUE(PlayUntilCrash(kSwerveAt500, 1500, [&](int f) {
    if (f % 60 == 0) gaps.push_back(Text("/Canvas/GhostBox/Gap"));
  }));
  EXPECT_TRUE(SameBits(Daily().track, first))
      << "the final pose: " << Daily().track.back().z << " against " << first.back().z;
  for (const std::string& g : gaps) EXPECT_EQ(g, "+0.0 M");
}

TEST_F(DailyRoadRun, ALongerRunPullsAheadOfTheGhostAndBecomesTheDaysBest) {
  StartDay(kDay);
  ASSERT_TRUE(PlayUntilCrash(kSwerveAt500, 1500));
  EXPECT_FALSE(Active("/Canvas/GhostBox")) << "no ghost on the day's first run";
  const float first = game->dailyRuns().Best(kDay)->distance;
  ASSERT_NO_FATAL_FAILURE(Tap("/Canvas/CrashPanel/Box/Restart"));
  ASSERT_TRUE(RunUntil([&] { return Active("/Canvas/GhostBox"); }, 300));
  std::string lateGap;
  ASSERT_TRUE(PlayUntilCrash(kSwerveAt700, 1800, [&](int f) {
    if (f == 690) lateGap = Text("/Canvas/GhostBox/Gap");
  }));
  EXPECT_EQ(lateGap.rfind("+", 0), 0u) << lateGap;
  EXPECT_NE(lateGap, "+0.0 M") << "the ghost's run ended at the fence; this one drove on";
  const float second = game->dailyRuns().Best(kDay)->distance;
  EXPECT_GT(second, first);
  EXPECT_EQ(Text("/Canvas/CrashPanel/Daily/DayBest"),
            std::to_string(e2e::StoredRound(second)) + " M");
  EXPECT_EQ(store().GetInt(DailyRoad::kBestEverKey), e2e::StoredRound(second));
}

TEST_F(DailyRoadRun, AWeekOfDaysIsKeptAndOlderGhostsAreRemoved) {
  int today = 0;
  ASSERT_TRUE(daily::ParseDay(kDay, today));
  for (int back : {10, 7, 6, 1, 0})
    game->dailyRuns().Keep(daily::FormatDay(today - back), {float(100 + back), {{0, 0, 4, 0, 0}}});
  Run(1);
  StartGame();
  StartDay(kDay);
  Run(2);
  const std::vector<std::string> week = {daily::FormatDay(today - 6), daily::FormatDay(today - 1),
                                         kDay};
  EXPECT_EQ(game->dailyRuns().Days(), week);
  StartGame();
  EXPECT_EQ(game->dailyRuns().Days(), week) << "gone from the disk too";
}

TEST_F(DailyRoadRun, TheMenuButtonStartsTodaysRoadAndTheOtherButtonsTheUsualOne) {
  ASSERT_TRUE(engine().LoadSceneNow(e2e::kMenu));
  Run(5);
  for (const char* on : {"/Canvas/StartScreen:GameObject.SetActive(false)",
                         "/Canvas/CarSelect:GameObject.SetActive(true)",
                         "/Canvas/CarSelect/Levels:GameObject.SetActive(true)"})
    ASSERT_TRUE(cd::CallOperation(engine(), on));
  Run(2);
  ASSERT_NO_FATAL_FAILURE(Tap("/Canvas/CarSelect/Levels/Box/DailyRoad"));
  ASSERT_TRUE(RunUntil([&] { return engine().SceneIndex() == kPooledHighway; }, 600));
  Run(2);
  EXPECT_EQ(DailyRoad::Day, daily::Today());
  EXPECT_TRUE(
      cd::Log::Has(cd::LogLevel::Info, "Daily road " + daily::Today() + ": no run yet today."));

  ASSERT_TRUE(engine().LoadSceneNow(e2e::kMenu));
  Run(2);
  EXPECT_EQ(DailyRoad::Day, "") << "back in the menu, the daily road is left";
  cd::Log::Clear();
  ASSERT_TRUE(engine().LoadSceneNow(kPooledHighway));
  Run(2);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Info, "Daily road"), 0);
  EXPECT_FALSE(Active("/Canvas/CrashPanel/Daily"));
}

// The runner as a child process, its log read line by line from a pipe, killed with SIGKILL.
struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string seen;

  void Start(const std::vector<std::string>& args) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      // The runner's command may start with an emulator (a cross build): split it into words.
      std::vector<std::string> words;
      std::istringstream command(CD_RUNNER);
      for (std::string w; command >> w;) words.push_back(w);
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
  }
  /// Reads until a line containing `text` has come (true) or the child's output ended.
  bool WaitFor(const std::string& text) {
    char buf[4096];
    while (seen.find(text) == std::string::npos) {
      const ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, size_t(n));
    }
    return true;
  }
  /// Waits for the child to end by itself.
  void Wait() {
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    pid = -1;
    if (out >= 0) close(out);
    out = -1;
  }
  void Kill() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "it was still running";
    }
    if (out >= 0) close(out);
    pid = -1;
    out = -1;
  }
  ~Child() { Kill(); }
};

// The runner records the run; this process, started afresh on the same data folder, plays the
// same day with the same inputs at the same fixed step and must drive the very same run, with
// the ghost level all the way.
TEST_F(DailyRoadRun, ARecordedRunReplaysBitForBitWithItsGhostLevelAllTheWay) {
  game.reset();
  e2e::fs::create_directories(dataDir);
  const std::string events = (dataDir / "swerve.json").string();
  std::ofstream(events) << R"([{"frame": 1, "axis": "Throttle", "value": 1},
                               {"frame": 500, "axis": "Steering", "value": -0.4}])";
  {
    Child c;
    c.Start({"--headless", "--daily", kDay, "--data-dir", dataDir.string(), "--dt",
             "0.016666666666666666", "--frames", "1500", "--events", events});
    EXPECT_TRUE(c.WaitFor("a new best of")) << c.seen;
    c.Wait();
  }
  StartGame();
  const cd::DailyRuns::Run* kept = game->dailyRuns().Best(kDay);
  ASSERT_NE(kept, nullptr);
  const std::vector<cd::PoseSample> recorded = kept->track;
  ASSERT_GT(recorded.size(), 50u);
  EXPECT_FLOAT_EQ(kept->distance, recorded.back().z - recorded.front().z);

  StartDay(kDay);
  cd::GameObject* ghost = engine().FindPath("/GhostCar");
  ASSERT_NE(ghost, nullptr);
  std::vector<cd::Collider*> colliders;
  ghost->GetComponentsInChildren(colliders);
  EXPECT_TRUE(colliders.empty()) << "the ghost passes through everything";
  EXPECT_EQ(ghost->GetComponent<cd::Rigidbody>(), nullptr);
  std::vector<std::string> gaps;
  ASSERT_TRUE(PlayUntilCrash(kSwerveAt500, 1500, [&](int f) {
    if (f % 60 == 0) gaps.push_back(Text("/Canvas/GhostBox/Gap"));
  }));
  EXPECT_TRUE(Active("/Canvas/GhostBox"));
  EXPECT_TRUE(SameBits(Daily().track, recorded))
      << "the final pose: " << Daily().track.back().z << " against " << recorded.back().z;
  for (const std::string& g : gaps) EXPECT_EQ(g, "+0.0 M") << "the ghost drives the same run";
  const std::string dayBest = std::to_string(e2e::StoredRound(kept->distance)) + " M";
  EXPECT_EQ(Text("/Canvas/CrashPanel/Daily/DayBest"), dayBest);
  EXPECT_EQ(Text("/Canvas/CrashPanel/Daily/BestEver"), dayBest);
  Run(5);
  EXPECT_TRUE(SameBits(game->dailyRuns().Best(kDay)->track, recorded)) << "a tie keeps the first";
}

TEST_F(DailyRoadRun, AKilledRunnerKeepsTheLastCommittedBestRun) {
  game.reset();  // the children own the data folder
  auto events = [&](const char* name, const std::string& json) {
    const std::string path = (dataDir / name).string();
    e2e::fs::create_directories(dataDir);
    std::ofstream(path) << json;
    return path;
  };
  const std::string swerve = events("swerve.json",
                                    R"([{"frame": 1, "axis": "Throttle", "value": 1},
                                        {"frame": 500, "axis": "Steering", "value": -0.4}])");
  const std::string brake = events("brake.json",
                                   R"([{"frame": 1, "axis": "Throttle", "value": 1},
                                       {"frame": 300, "axis": "Brake", "value": 1}])");
  const std::vector<std::string> common = {"--headless",           "--daily",        kDay,
                                           "--data-dir",           dataDir.string(), "--dt",
                                           "0.016666666666666666", "--frames",       "100000000"};
  auto with = [&](const std::string& eventsFile) {
    std::vector<std::string> a = common;
    a.insert(a.end(), {"--events", eventsFile});
    return a;
  };
  std::vector<cd::PoseSample> firstRun;
  {
    Child c;
    c.Start(with(swerve));
    ASSERT_TRUE(c.WaitFor("a new best of")) << c.seen;
    // Killed while the crash panel is up, some frames after the one that kept the run.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    c.Kill();
    auto s = cd::StoredSettings::Open(dataDir.string());
    cd::DailyRuns runs(*s);
    ASSERT_NE(runs.Best(kDay), nullptr) << "the committed run survives the kill";
    firstRun = runs.Best(kDay)->track;
  }
  {
    Child c;
    c.Start(with(brake));
    ASSERT_TRUE(c.WaitFor("racing the day's best")) << c.seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // mid-run, the car standing
    c.Kill();
    EXPECT_EQ(c.seen.find("a new best of"), std::string::npos) << c.seen;
  }
  cd::Log::Clear();
  auto s = cd::StoredSettings::Open(dataDir.string());
  cd::DailyRuns runs(*s);
  ASSERT_NE(runs.Best(kDay), nullptr);
  EXPECT_TRUE(SameBits(runs.Best(kDay)->track, firstRun));
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
