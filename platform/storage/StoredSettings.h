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
  /// starts empty. A database that can be read but not written (a read-only folder, a lock held
  /// by another program, a full disk) is read, with one error line saying that progress is not
  /// being saved; changes are kept in memory and the writing is tried again now and then. If the
  /// file cannot be read at all, one error line and a store in memory. Never returns nullptr.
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
  /// The app goes to the background: write everything down now (a store that could not be
  /// written tries again at once).
  void FlushNow();
  /// Number of values changed in memory and not yet written.
  size_t PendingCount() const { return dirty_.size(); }
  /// The database file, or "" for a store in memory.
  const std::string& FilePath() const { return path_; }
  /// True when this store writes to a database file.
  bool OnDisk() const { return db_ != nullptr; }
  /// True when the database was read but cannot be written for now.
  bool Unwritable() const { return unwritable_; }

  // Tables of their own ----------------------------------------------------------------------
  /// Another table in the same database, written in the same transaction as the values, so a
  /// commit keeps both or neither.
  struct Table {
    virtual ~Table() = default;
    /// True when something is waiting to be written.
    virtual bool Pending() const = 0;
    /// Writes what is waiting, inside the open transaction; false (with sqlite's message on the
    /// database) when a statement failed, and the whole commit is then rolled back.
    virtual bool Write(sqlite3* db) = 0;
    /// The commit went through: what was written is no longer waiting.
    virtual void Written() = 0;
  };
  /// Runs a prepared statement that returns no rows and makes it ready to run again, its
  /// parameters cleared: what a table's Write does with each of its statements.
  static int RunStatement(sqlite3_stmt* statement);
  /// `table` takes part in every commit until RemoveTable; it must outlive that.
  void AddTable(Table* table) { tables_.push_back(table); }
  void RemoveTable(Table* table) { std::erase(tables_, table); }
  /// The open database, or nullptr for a store in memory; valid for the life of the store.
  sqlite3* Database() const { return db_; }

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
  /// With `load` false the values in memory are kept (a store that becomes writable again).
  bool OpenDatabase(std::string& why, bool& damaged, bool load = true);
  void CloseDatabase();
  /// Reads the values of a database that cannot be opened for writing; false if it cannot be
  /// read either.
  bool ReadOnly(std::string& why);
  /// For a store that could not be written: opens it for writing again, when it is time to try.
  bool Reopen(bool now);

  std::map<std::string, Entry, std::less<>> values_;
  std::vector<const std::string*> dirty_;  // keys of values_ changed since the last commit
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  std::vector<Table*> tables_;
  bool failing_ = false;     // the last commit failed; its error line has been written
  bool unwritable_ = false;  // read, but not open for writing
  double nextTry_ = 0;       // when to try opening for writing again (steady clock, seconds)
};

}  // namespace cd
