#pragma once
// Where the player's arrangement of the on-screen controls is kept: one text per control set
// ("DriveButtons", "DriveWheel", "OnFoot"), in the stored settings' database in a table of its own
// ("control_layouts": the set's name, its layout as text). Like the values, a kept layout is in
// memory at once and reaches the disk in the frame's one commit.
//
//   cd::ControlLayoutStore& layouts = cd::ControlLayoutStore::Of(engine());
//   if (const std::string* text = layouts.Text("OnFoot")) ...
//   layouts.Keep("OnFoot", text);
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/storage/StoredSettings.h"

namespace cd {

class ControlLayoutStore : public StoredSettings::Table {
 public:
  /// Joins `store`; the table is made if missing and read at the first use. A store in memory
  /// keeps the layouts in memory. `store` must outlive this.
  explicit ControlLayoutStore(StoredSettings& store);
  ~ControlLayoutStore() override;
  ControlLayoutStore(const ControlLayoutStore&) = delete;
  ControlLayoutStore& operator=(const ControlLayoutStore&) = delete;
  /// The layouts provided on the engine, or a process-wide set in memory (with one error line the
  /// first time) when none was provided.
  static ControlLayoutStore& Of(Engine& engine);

  /// The kept text of a control set, or nullptr when it has none (the default layout); valid
  /// until the next Keep or Forget of that set.
  const std::string* Text(std::string_view set);
  /// Keeps `text` as the set's layout.
  void Keep(const std::string& set, std::string text);
  /// The set goes back to the default layout: its row is removed.
  void Forget(const std::string& set);
  /// Where the layouts live, for messages: the database file and table, or "memory".
  std::string Where() const;
  /// True the first time it is asked for `set` in this run: one error line per damaged layout.
  bool FirstComplaint(const std::string& set) { return complained_.insert(set).second; }

  // StoredSettings::Table --------------------------------------------------------------------
  bool Pending() const override { return !toWrite_.empty(); }
  bool Write(sqlite3* db) override;
  void Written() override { toWrite_.clear(); }

 private:
  void Open();

  StoredSettings& store_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::set<std::string, std::less<>> toWrite_;  // sets kept or forgotten since the last commit
  std::set<std::string> complained_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  bool opened_ = false;
};

}  // namespace cd
