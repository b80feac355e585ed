#include "platform/storage/StoredSettings.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/Log.h"

namespace cd {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.db";
constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// A file that SQLite cannot read as a database, or whose pages are broken. Anything else (no
// permission, the disk, a lock held elsewhere) is not the file's fault and must not move it.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// SQLite's verdicts can run over several lines (one per broken page); an error line is one line.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  if (s.size() > 300) s = s.substr(0, 297) + "...";
  return s;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How often a store that cannot be written tries again: opening checks the whole file.
constexpr double kRetrySeconds = 5;

// Picks settings.db.damaged, or .damaged.1, .damaged.2 ... when that is taken, and moves the
// database (with its write-ahead log, which belongs to it) there. Returns the new name, or ""
// with `error` set.
std::string MoveAside(const std::string& path, std::string& error) {
  std::error_code ec;
  std::string target = path + ".damaged";
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)) && n < 10000; ++n)
    target = path + ".damaged." + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  // The log would otherwise be replayed into the fresh database; the shared-memory index is
  // rebuilt from the log whenever it is missing.
  if (fs::exists(path + "-wal", ec)) fs::rename(path + "-wal", target + "-wal", ec);
  fs::remove(path + "-shm", ec);
  return target;
}

}  // namespace

// Making one ---------------------------------------------------------------------------------

std::unique_ptr<StoredSettings> StoredSettings::InMemory() {
  return std::unique_ptr<StoredSettings>(new StoredSettings);
}

std::unique_ptr<StoredSettings> StoredSettings::Open(const std::string& folder) {
  std::unique_ptr<StoredSettings> s(new StoredSettings);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Error("Stored settings: cannot make the folder " + folder + " (" + ec.message() +
               "); settings are kept in memory only for this run.");
    return s;
  }
  s->path_ = (fs::path(folder) / kFileName).string();

  std::string why;
  bool damaged = false;
  if (s->OpenDatabase(why, damaged)) return s;
  s->CloseDatabase();
  s->values_.clear();
  const std::string path = s->path_;
  if (!damaged) {
    // Not the file's fault: the player's progress is still in it, and must show (a first start
    // would grant its coins again and lose everything of this run).
    std::string readWhy;
    if (s->ReadOnly(readWhy)) {
      Log::Error("Stored settings: cannot write " + path + " (" + OneLine(why) +
                 "); progress is read but not being saved until it can be written again.");
      return s;
    }
    Log::Error("Stored settings: cannot open " + path + " (" + OneLine(why) +
               "); settings are kept in memory only for this run.");
    s->path_.clear();
    return s;
  }

  std::string moveError;
  const std::string aside = MoveAside(path, moveError);
  if (aside.empty()) {
    Log::Error("Stored settings: " + path + " is damaged (" + OneLine(why) +
               ") and cannot be moved aside (" + moveError +
               "); settings are kept in memory only for this run.");
    s->path_.clear();
    return s;
  }
  std::string again;
  if (!s->OpenDatabase(again, damaged)) {
    s->CloseDatabase();
    s->values_.clear();
    Log::Error("Stored settings: " + path + " was damaged (" + OneLine(why) +
               ") and moved aside to " + aside + ", but a fresh one cannot be made (" +
               OneLine(again) + "); settings are kept in memory only for this run.");
    s->path_.clear();
    return s;
  }
  Log::Error("Stored settings: " + path + " was damaged (" + OneLine(why) + "); moved aside to " +
             aside + " and starting with empty settings.");
  return s;
}

bool StoredSettings::ReadOnly(std::string& why) {
  // Read-only first; then, for a lock held by another program or a log that cannot be made,
  // the main file as it stands (what was last written down in full).
  for (const bool immutable : {false, true}) {
    const std::string name = immutable ? "file:" + path_ + "?immutable=1" : path_;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* st = nullptr;
    std::map<std::string, Entry, std::less<>> read;
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 200);
      rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr);
    }
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (sqlite3_column_type(st, 1) != SQLITE_INTEGER ||
            v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
          continue;
        read[std::string(k ? k : "", size_t(sqlite3_column_bytes(st, 0)))].value = int32_t(v);
      }
    }
    why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    if (rc == SQLITE_DONE) {
      values_ = std::move(read);
      unwritable_ = true;
      failing_ = true;  // its one line is written by Open
      nextTry_ = Now() + kRetrySeconds;
      return true;
    }
  }
  return false;
}

bool StoredSettings::Reopen(bool now) {
  if (!now && Now() < nextTry_) return false;
  nextTry_ = Now() + kRetrySeconds;
  std::string why;
  bool damaged = false;
  if (OpenDatabase(why, damaged, /*load=*/false)) {
    unwritable_ = false;
    return true;
  }
  // Still not writable, or damaged meanwhile: either way the values in memory are the player's,
  // and nothing is moved aside while the file was only read.
  CloseDatabase();
  return false;
}

void StoredSettings::FlushNow() {
  if (unwritable_) Reopen(/*now=*/true);
  Commit();
}

bool StoredSettings::OpenDatabase(std::string& why, bool& damaged, bool load) {
  damaged = false;
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code, std::string what) {
    damaged = damaged || IsDamage(code);
    why = std::move(what);
    if (db_ && code != SQLITE_OK) why += ": " + OneLine(sqlite3_errmsg(db_));
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc, "open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 200);

  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "integrity check");
  rc = sqlite3_step(st);
  std::string verdict =
      rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : std::string();
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return fail(rc, "integrity check");
  if (verdict != "ok") {
    damaged = true;
    return fail(SQLITE_OK, "corrupt pages: " + verdict);
  }

  rc = sqlite3_exec(db_,
                    "CREATE TABLE IF NOT EXISTS settings("
                    "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "making the settings table");

  // The shape is right when both statements compile: a table without these columns, or
  // without a unique key, is not ours.
  rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    damaged = true;
    return fail(rc, "the settings table has the wrong shape");
  }
  rc = sqlite3_prepare_v2(db_, kUpsertSql, -1, &upsert_, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    damaged = true;
    return fail(rc, "the settings table has the wrong shape");
  }

  int badRows = 0;
  std::string firstBad;
  while (load && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k ? k : "", size_t(sqlite3_column_bytes(st, 0)));
    const sqlite3_int64 v = sqlite3_column_int64(st, 1);
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max()) {
      if (badRows++ == 0) firstBad = key;
      continue;
    }
    values_[std::move(key)].value = int32_t(v);
  }
  sqlite3_finalize(st);
  if (load && rc != SQLITE_DONE) return fail(rc, "reading the settings");
  if (badRows > 0)
    Log::Error("Stored settings: " + path_ + " holds " + std::to_string(badRows) +
               " value(s) that are not 32-bit integers (first key \"" + firstBad +
               "\"); they read 0 until written again.");

  // Only now, once the file is known to be ours: switching the journal rewrites its header, and
  // a damaged file is kept aside exactly as it was found.
  // A killed process must not lose a committed frame; losing the last frames to a power cut is
  // acceptable, which is what WAL with synchronous=NORMAL gives without a sync per frame.
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "switching to the write-ahead log");
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

  if ((rc = sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr)) != SQLITE_OK)
    return fail(rc, "preparing writes");
  return true;
}

void StoredSettings::CloseDatabase() {
  for (sqlite3_stmt** st : {&upsert_, &begin_, &commit_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

StoredSettings::~StoredSettings() {
  Commit();
  CloseDatabase();
}

StoredSettings& StoredSettings::Of(Engine& engine) {
  if (StoredSettings* s = engine.Get<StoredSettings>()) return *s;
  static const std::unique_ptr<StoredSettings> fallback = [] {
    Log::Error(
        "No stored settings were provided on the engine; settings are kept in memory only for "
        "this run.");
    return InMemory();
  }();
  return *fallback;
}

// Values -------------------------------------------------------------------------------------

int32_t StoredSettings::GetInt(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second.value;
}

bool StoredSettings::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void StoredSettings::SetInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Entry{}).first;  // a new key is a change, even to 0
  } else if (it->second.value == value) {
    return;
  }
  it->second.value = value;
  if (!it->second.dirty) {
    it->second.dirty = true;
    dirty_.push_back(&it->first);
  }
}

std::vector<std::pair<std::string, int32_t>> StoredSettings::All() const {
  std::vector<std::pair<std::string, int32_t>> out;
  out.reserve(values_.size());
  for (const auto& [k, e] : values_) out.emplace_back(k, e.value);
  return out;
}

// Writing down -------------------------------------------------------------------------------

int StoredSettings::RunStatement(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc;
}

bool StoredSettings::Commit() {
  const bool tablesPending =
      std::any_of(tables_.begin(), tables_.end(), [](const Table* t) { return t->Pending(); });
  if (dirty_.empty() && !tablesPending) return true;
  auto clean = [this] {
    for (const std::string* k : dirty_) values_.find(*k)->second.dirty = false;
    dirty_.clear();
    for (Table* t : tables_) t->Written();
  };
  if (unwritable_ && !Reopen(/*now=*/false)) return false;  // kept in memory; its line is out
  if (!db_) {
    clean();
    return true;
  }

  int rc = RunStatement(begin_);
  if (rc == SQLITE_DONE) {
    for (const std::string* k : dirty_) {
      sqlite3_bind_text(upsert_, 1, k->data(), int(k->size()), SQLITE_STATIC);
      sqlite3_bind_int(upsert_, 2, values_.find(*k)->second.value);
      rc = RunStatement(upsert_);
      if (rc != SQLITE_DONE) break;
    }
    for (Table* t : tables_)
      if (rc == SQLITE_DONE && t->Pending() && !t->Write(db_)) rc = SQLITE_ERROR;
    if (rc == SQLITE_DONE) rc = RunStatement(commit_);
  }
  if (rc != SQLITE_DONE) {
    const std::string why = OneLine(sqlite3_errmsg(db_));
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!failing_)
      Log::Error("Stored settings: cannot write " + path_ + " (" + why +
                 "); progress is not being saved until it can be written again (" +
                 std::to_string(dirty_.size()) + " changed value(s) are kept in memory).");
    failing_ = true;
    return false;
  }
  clean();
  if (failing_) Log::Info("Stored settings: " + path_ + " is written again.");
  failing_ = false;
  return true;
}

}  // namespace cd
