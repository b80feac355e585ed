#pragma once
// The stored settings: persistent 32-bit integers by text key; a key never written reads 0.
//
// Reads and writes go to memory at once. At the end of every frame (and on quit, and when the app
// goes to the background) what changed since the last commit is written to SQLite in one
// transaction, so every value a finished frame stored survives the process being killed right
// after that frame. A frame that changed nothing costs nothing.
//
//   auto store = cd::StoredSettings::Open(dataDir);   // dataDir/settings.db
//   engine.Provide(store.get());
//   engine.AddSubsystem(store.get());
//   ...
//   cd::StoredSettings& s = cd::StoredSettings::Of(engine());
//   s.SetInt("coins", s.GetInt("coins") + 100);
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Subsystem.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cd {

class StoredSettings : public Subsystem {
 public:
  // Making one -----------------------------------------------------------------------------
  /// The store in `folder`/settings.db; the folder is made if missing. A damaged database is
  /// moved aside to settings.db.damaged (or .damaged.1, .2 ...) with one error line, and the store
  /// starts empty. If the file cannot be opened at all, one error line and a store in memory.
  /// Never returns nullptr.
  static std::unique_ptr<StoredSettings> Open(const std::string& folder);
  /// A store that keeps nothing on disk: for tests and for runs without a data folder.
  static std::unique_ptr<StoredSettings> InMemory();
  /// The store provided on the engine, or a process-wide store in memory (with one error line
  /// the first time) when none was provided.
  static StoredSettings& Of(Engine& engine);

  ~StoredSettings() override;
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  // Values ---------------------------------------------------------------------------------
  /// The stored value, or 0 when the key was never written.
  int32_t GetInt(std::string_view key) const;
  /// Stores the value in memory now; it reaches the disk at the next commit.
  void SetInt(std::string_view key, int32_t value);
  bool HasKey(std::string_view key) const;
  /// Every key with its value, sorted by key (the runner's state dump).
  std::vector<std::pair<std::string, int32_t>> All() const;

  // Writing down ---------------------------------------------------------------------------
  /// Writes what changed since the last commit in one transaction. Returns false (after one
  /// error line per run of failures) when the write failed; the values stay in memory and are
  /// written again at the next commit.
  bool Commit();
  /// The app goes to the background: write everything down now.
  void FlushNow() { Commit(); }
  /// Number of values changed in memory and not yet written.
  size_t PendingCount() const { return dirty_.size(); }
  /// The database file, or "" for a store in memory.
  const std::string& FilePath() const { return path_; }
  /// True when this store writes to a database file.
  bool OnDisk() const { return db_ != nullptr; }

  // Subsystem hooks ------------------------------------------------------------------------
  void EndFrame() override { Commit(); }
  void Shutdown() override { Commit(); }

 private:
  struct Entry {
    int32_t value = 0;
    bool dirty = false;
  };

  StoredSettings() = default;
  /// Opens, checks and loads the database at path_. Returns false with `why` when the file is
  /// damaged (not a database, corrupt, wrong shape); `damaged` tells damage from other failures.
  bool OpenDatabase(std::string& why, bool& damaged);
  void CloseDatabase();

  std::map<std::string, Entry, std::less<>> values_;
  std::vector<const std::string*> dirty_;  // keys of values_ changed since the last commit
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  bool failing_ = false;  // the last commit failed; its error line has been written
};

}  // namespace cd
