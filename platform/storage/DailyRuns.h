#pragma once
// The best run of each day on the daily road, kept in the stored settings' database in a table of
// its own ("daily_runs": the day as YYYY-MM-DD, the distance in metres, the packed track).
//
// Like the values, a kept run is in memory at once and reaches the disk at the end of the frame,
// in the frame's one transaction: a process killed at any moment leaves the last committed run
// whole. A row that cannot be read back (a damaged track, a wrong type) is skipped with one error
// line and is replaced by the day's next best run.
//
//   cd::DailyRuns& runs = cd::DailyRuns::Of(engine());
//   if (const cd::DailyRuns::Run* best = runs.Best("2026-12-24")) ... best->track ...
//   runs.Keep("2026-12-24", 412.5f, track);
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/RunTrack.h"
#include "platform/storage/StoredSettings.h"

namespace cd {

class DailyRuns : public StoredSettings::Table {
 public:
  /// Joins `store`. The table is made if missing and its runs are read at the first use, so a
  /// game that never plays the daily road never touches it. A store in memory keeps the runs in
  /// memory. `store` must outlive this.
  explicit DailyRuns(StoredSettings& store);
  ~DailyRuns() override;
  DailyRuns(const DailyRuns&) = delete;
  DailyRuns& operator=(const DailyRuns&) = delete;
  /// The runs provided on the engine, or a process-wide set in memory (with one error line the
  /// first time) when none was provided.
  static DailyRuns& Of(Engine& engine);

  struct Run {
    float distance = 0;  // metres along the road from the start
    std::vector<PoseSample> track;
  };
  /// The day's best run, or nullptr; valid until the next Keep or DropBefore.
  const Run* Best(std::string_view day) const;
  /// Keeps `run` as the day's best, replacing any other; the caller decides what is better.
  void Keep(const std::string& day, Run run);
  /// Removes the runs of every day that sorts before `firstKept` (days as YYYY-MM-DD).
  void DropBefore(std::string_view firstKept);
  /// The days that have a run, in order.
  std::vector<std::string> Days() const;

  // StoredSettings::Table --------------------------------------------------------------------
  bool Pending() const override { return !toWrite_.empty() || !toDrop_.empty(); }
  bool Write(sqlite3* db) override;
  void Written() override;

 private:
  /// Makes the table if missing and reads its runs, once.
  void Open();
  void Load(sqlite3* db);

  StoredSettings& store_;
  std::map<std::string, Run, std::less<>> runs_;
  std::set<std::string, std::less<>> toWrite_;  // days kept since the last commit
  std::set<std::string, std::less<>> toDrop_;   // days dropped since the last commit
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  bool opened_ = false;
};

}  // namespace cd
