// The daily road's kept runs: a track packs losslessly and small, damaged bytes are refused, the
// runs live in the settings database beside the values and go in the same commit, a damaged row
// is skipped with one error line, and old days are dropped.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/DailyRuns.h"
#include "platform/storage/RunTrack.h"
#include "platform/storage/StoredSettings.h"

namespace fs = std::filesystem;
using cd::DailyRuns;
using cd::PoseSample;
using cd::StoredSettings;

namespace {

// A car pulling away down the road and weaving a little, as a recorded run looks.
std::vector<PoseSample> Drive(int samples) {
  std::vector<PoseSample> t;
  float z = 4, v = 0;
  for (int i = 0; i < samples; ++i) {
    v = std::min(v + 0.35f, 40.0f);
    z += v * 0.1f;
    t.push_back({-3.5f + 1.2f * std::sin(float(i) * 0.05f), 0.012f * float(i % 3), z,
                 4.0f * std::cos(float(i) * 0.05f), v * 3.6f});
  }
  return t;
}

bool SameBits(const std::vector<PoseSample>& a, const std::vector<PoseSample>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(PoseSample)) == 0);
}

TEST(RunTrack, PacksLosslesslyAndSmall) {
  const std::vector<PoseSample> odd = {{-0.0f, 1e-38f, 3.4e38f, -180.0f, 0.0f}};
  for (const auto& track : {std::vector<PoseSample>{}, odd, Drive(1), Drive(3000)}) {
    SCOPED_TRACE(track.size());
    const std::string packed = cd::PackTrack(track);
    std::vector<PoseSample> back;
    std::string why;
    ASSERT_TRUE(cd::UnpackTrack(packed, back, why)) << why;
    EXPECT_TRUE(SameBits(track, back)) << "every float comes back bit for bit";
  }
  const std::string packed = cd::PackTrack(Drive(3000));
  EXPECT_LT(packed.size(), 3000 * sizeof(PoseSample) / 2) << "a smooth drive packs to under half";
}

TEST(RunTrack, RefusesDamagedBytes) {
  const std::string good = cd::PackTrack(Drive(200));
  std::string flipped = good;
  flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x5a);
  std::string tooMany = good;
  tooMany[7] = char(0x7f);  // a count of some two billion samples
  std::string nan = cd::PackTrack({{NAN, 0, 0, 0, 0}});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another file", "SQLite format 3"},
      {"cut short", good.substr(0, good.size() - 9)},
      {"a flipped byte", flipped},
      {"an impossible count", tooMany},
      {"not a number", nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PoseSample> out = Drive(2);
    std::string why;
    EXPECT_FALSE(cd::UnpackTrack(c.bytes, out, why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(out.empty());
  }
}

TEST(RunTrack, PoseBetweenSamples) {
  const std::vector<PoseSample> t = {{0, 0, 0, 170, 10}, {2, 0, 4, -170, 20}, {4, 0, 8, -160, 30}};
  const PoseSample mid = cd::PoseAt(t, 0.05);
  EXPECT_FLOAT_EQ(mid.x, 1);
  EXPECT_FLOAT_EQ(mid.z, 2);
  EXPECT_FLOAT_EQ(mid.speed, 15);
  EXPECT_FLOAT_EQ(mid.heading, 180) << "the short way round, not back through 0";
  EXPECT_FLOAT_EQ(cd::PoseAt(t, -1).z, 0);
  EXPECT_FLOAT_EQ(cd::PoseAt(t, 99).z, 8) << "after the run the last pose";
}

class Runs : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("cd-daily-" + std::to_string(getpid()) + "-" + std::to_string(++n));
    fs::remove_all(dir);
    cd::Log::Clear();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  fs::path dir;
};

TEST_F(Runs, KeptRunsGoInTheFramesCommitAndSurviveReopening) {
  {
    auto store = StoredSettings::Open(dir.string());
    DailyRuns runs(*store);
    runs.Keep("2026-12-24", {212.5f, Drive(300)});
    store->SetInt("DailyBestDistance", 212);
    EXPECT_TRUE(runs.Pending());
    {
      auto other = StoredSettings::Open(dir.string());
      DailyRuns seen(*other);
      EXPECT_EQ(seen.Best("2026-12-24"), nullptr) << "nothing on disk before the commit";
    }
    ASSERT_TRUE(store->Commit());
    EXPECT_FALSE(runs.Pending());
    runs.Keep("2026-12-24", {300, Drive(400)});  // a better run, never committed
  }
  // The destructors commit; reopen and read what is there.
  auto store = StoredSettings::Open(dir.string());
  DailyRuns runs(*store);
  const DailyRuns::Run* best = runs.Best("2026-12-24");
  ASSERT_NE(best, nullptr);
  EXPECT_FLOAT_EQ(best->distance, 300);
  EXPECT_TRUE(SameBits(best->track, Drive(400)));
  EXPECT_EQ(store->GetInt("DailyBestDistance"), 212);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(Runs, DamagedRowIsSkippedWithOneErrorLine) {
  {
    auto store = StoredSettings::Open(dir.string());
    DailyRuns runs(*store);
    runs.Keep("2026-12-23", {100, Drive(50)});
    runs.Keep("2026-12-24", {200, Drive(50)});
  }
  Sql("UPDATE daily_runs SET track = x'434452310a000000ffff' WHERE day = '2026-12-23'");
  Sql("INSERT INTO daily_runs(day, distance, track) VALUES('2026-12-22', 'far', x'00')");
  cd::Log::Clear();
  auto store = StoredSettings::Open(dir.string());
  DailyRuns runs(*store);
  EXPECT_EQ(runs.Best("2026-12-23"), nullptr);
  EXPECT_EQ(runs.Best("2026-12-22"), nullptr);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 2) << "one line per damaged row";
  ASSERT_NE(runs.Best("2026-12-24"), nullptr);
  // The day's next best takes the damaged row's place.
  runs.Keep("2026-12-23", {50, Drive(10)});
  ASSERT_TRUE(store->Commit());
  DailyRuns again(*store);
  ASSERT_NE(again.Best("2026-12-23"), nullptr);
  EXPECT_FLOAT_EQ(again.Best("2026-12-23")->distance, 50);
}

TEST_F(Runs, DroppingOldDaysRemovesThemFromDiskToo) {
  {
    auto store = StoredSettings::Open(dir.string());
    DailyRuns runs(*store);
    for (const char* day : {"2026-12-14", "2026-12-17", "2026-12-18", "2026-12-24"})
      runs.Keep(day, {10, Drive(5)});
  }
  Sql("UPDATE daily_runs SET track = x'00' WHERE day = '2026-12-14'");  // damaged and old
  {
    auto store = StoredSettings::Open(dir.string());
    DailyRuns runs(*store);
    runs.DropBefore("2026-12-18");
    EXPECT_EQ(runs.Days(), (std::vector<std::string>{"2026-12-18", "2026-12-24"}));
  }
  cd::Log::Clear();
  auto store = StoredSettings::Open(dir.string());
  DailyRuns runs(*store);
  EXPECT_EQ(runs.Days(), (std::vector<std::string>{"2026-12-18", "2026-12-24"}));
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0) << "the damaged old row went as well";
}

TEST_F(Runs, DayTextIsOnlyData) {
  auto store = StoredSettings::Open(dir.string());
  DailyRuns runs(*store);
  const std::string day = "x'); DROP TABLE daily_runs; --";
  runs.Keep(day, {1, Drive(2)});
  ASSERT_TRUE(store->Commit());
  DailyRuns again(*store);
  ASSERT_NE(again.Best(day), nullptr);
}

}  // namespace
