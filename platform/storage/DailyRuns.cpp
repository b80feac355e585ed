/*
 * Keeps one run per day in memory and mirrors the runs to an SQLite table of the settings store.
 * The first call of Best, Keep, DropBefore or Days opens the table and loads its readable rows.
 * Keep and DropBefore change the map at once and only note the day in toWrite_ or toDrop_; Write
 * carries those notes out and Written forgets them. Where the table cannot be used both statements
 * are null, and the same calls work on memory alone.
 */
#include "platform/storage/DailyRuns.h"

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace cd {

// Only registers with the store; the table itself waits for Open.
DailyRuns::DailyRuns(StoredSettings& store) : store_(store) {
  store_.AddTable(this);
}

void DailyRuns::Open() {
  if (opened_) return;
  // Set before the work, so a failed opening is logged once and not tried again by each later
  // call.
  opened_ = true;
  sqlite3* db = store_.Database();
  if (!db) return;
  const char* make =
      "CREATE TABLE IF NOT EXISTS daily_runs(day TEXT PRIMARY KEY NOT NULL, "
      "distance REAL NOT NULL, track BLOB NOT NULL) WITHOUT ROWID";
  if (sqlite3_exec(db, make, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO daily_runs(day, distance, track) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(day) DO UPDATE SET distance = excluded.distance, "
                         "track = excluded.track",
                         -1, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "DELETE FROM daily_runs WHERE day = ?1", -1, &erase_, nullptr) !=
          SQLITE_OK) {
    // sqlite3_errmsg describes the latest call, so it is read before the statements are finalized.
    Log::Error("Daily runs: cannot use the table daily_runs in " + store_.FilePath() + " (" +
               sqlite3_errmsg(db) + "); the day's runs are kept in memory only for this run.");
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    // Null statements are how Write and DropBefore know that the table is unusable.
    upsert_ = erase_ = nullptr;
    return;
  }
  Load(db);
}

DailyRuns::~DailyRuns() {
  // Commit comes while this table is still registered and its statements are alive, since Write
  // needs both. The store must outlive this object.
  store_.Commit();
  store_.RemoveTable(this);
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
}

DailyRuns& DailyRuns::Of(Engine& engine) {
  if (DailyRuns* r = engine.Get<DailyRuns>()) return *r;
  // Declared before `fallback`: statics are destroyed in reverse order, so the store is still
  // there when the fallback's destructor commits to it.
  static const std::unique_ptr<StoredSettings> store = StoredSettings::InMemory();
  // The initialiser runs once, so the error is logged once however often this is reached.
  static const std::unique_ptr<DailyRuns> fallback = [] {
    Log::Error("No daily runs were provided on the engine; they are kept in memory only.");
    return std::make_unique<DailyRuns>(*store);
  }();
  return *fallback;
}

void DailyRuns::Load(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT day, distance, track FROM daily_runs", -1, &st, nullptr) !=
      SQLITE_OK) {
    Log::Error("Daily runs: cannot read daily_runs in " + store_.FilePath() + " (" +
               sqlite3_errmsg(db) + ").");
    return;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string day(d ? d : "", size_t(sqlite3_column_bytes(st, 0)));
    auto skip = [&](const std::string& why) {
      Log::Error("Daily runs: the run of \"" + day + "\" in " + store_.FilePath() + " " + why +
                 "; it is skipped.");
    };
    // Checked before reading, because sqlite3_column_double would quietly turn NULL or non-numeric
    // text into 0.
    if (sqlite3_column_type(st, 1) != SQLITE_FLOAT &&
        sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
      skip("has no distance");
      continue;
    }
    if (sqlite3_column_type(st, 2) != SQLITE_BLOB) {
      skip("has no recorded track");
      continue;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 2));
    // SQLite returns a null pointer for a blob of no bytes. The view points into SQLite's memory,
    // which the next step may reuse, so it is unpacked within this turn of the loop.
    const std::string_view packed(bytes ? bytes : "", size_t(sqlite3_column_bytes(st, 2)));
    DailyRuns::Run run;
    run.distance = float(sqlite3_column_double(st, 1));
    std::string why;
    if (!UnpackTrack(packed, run.track, why) || run.track.empty()) {
      skip(why.empty() ? "has an empty track" : why);
      continue;
    }
    runs_[day] = std::move(run);
  }
  // The loop ends on an error as well as after the last row; the runs read until then are kept.
  if (rc != SQLITE_DONE)
    Log::Error("Daily runs: reading daily_runs in " + store_.FilePath() + " stopped (" +
               sqlite3_errmsg(db) + ").");
  sqlite3_finalize(st);
}

const DailyRuns::Run* DailyRuns::Best(std::string_view day) const {
  // Loading on first use changes the object, hence the cast in a const method. The pointer
  // returned leads into runs_, so dropping the day ends its life.
  const_cast<DailyRuns*>(this)->Open();
  const auto it = runs_.find(day);
  return it == runs_.end() ? nullptr : &it->second;
}

// Replaces the day's run without comparing distances; which run is better is the caller's
// decision.
void DailyRuns::Keep(const std::string& day, Run run) {
  // Must come first: Load assigns by day, so loading later would overwrite the new run with the
  // stored one.
  Open();
  runs_[day] = std::move(run);
  // A day is in at most one of the two sets, so the order in which Write handles them does not
  // matter.
  toDrop_.erase(day);
  toWrite_.insert(day);
}

void DailyRuns::DropBefore(std::string_view firstKept) {
  Open();
  // Days are compared as text, here and in the query below, so they must sort as strings in date
  // order: "09" comes before "10", but "9" would come after it.
  for (auto it = runs_.begin(); it != runs_.end() && it->first < firstKept;) {
    toWrite_.erase(it->first);
    toDrop_.insert(it->first);
    it = runs_.erase(it);
  }
  // Rows that were skipped as damaged are not in memory; they go by day as well.
  sqlite3* db = store_.Database();
  if (!db || !erase_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT day FROM daily_runs WHERE day < ?1", -1, &st, nullptr) !=
      SQLITE_OK)
    return;
  sqlite3_bind_text(st, 1, firstKept.data(), int(firstKept.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    toDrop_.insert(std::string(d ? d : "", size_t(sqlite3_column_bytes(st, 0))));
  }
  sqlite3_finalize(st);
}

std::vector<std::string> DailyRuns::Days() const {
  const_cast<DailyRuns*>(this)->Open();
  std::vector<std::string> out;
  for (const auto& [day, run] : runs_) out.push_back(day);
  return out;
}

bool DailyRuns::Write(sqlite3* db) {
  if (!upsert_ || !erase_) return true;  // the table could not be used: memory only
  for (const std::string& day : toDrop_) {
    // SQLITE_STATIC makes no copy: the day, and `packed` below, must stay unchanged until the
    // statement has run.
    sqlite3_bind_text(erase_, 1, day.data(), int(day.size()), SQLITE_STATIC);
    if (StoredSettings::RunStatement(erase_) != SQLITE_DONE) return false;
  }
  for (const std::string& day : toWrite_) {
    const auto it = runs_.find(day);
    if (it == runs_.end()) continue;
    const std::string packed = PackTrack(it->second.track);
    sqlite3_bind_text(upsert_, 1, day.data(), int(day.size()), SQLITE_STATIC);
    sqlite3_bind_double(upsert_, 2, double(it->second.distance));
    sqlite3_bind_blob(upsert_, 3, packed.data(), int(packed.size()), SQLITE_STATIC);
    // A failure leaves both sets as they were, so the same days can be written again.
    if (StoredSettings::RunStatement(upsert_) != SQLITE_DONE) return false;
  }
  (void)db;
  return true;
}

void DailyRuns::Written() {
  toWrite_.clear();
  toDrop_.clear();
}

}  // namespace cd
