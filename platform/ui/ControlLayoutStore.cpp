/*
 * Serves one text per control set from a map in memory and carries its changes to a table of the
 * stored settings' database. The first Text, Keep or Forget opens the table and loads its rows;
 * later reads come from the map alone. Keep and Forget change the map and note the set's name in
 * toWrite_, which Write turns into rows. If the table cannot be used, the map still serves the
 * run.
 */
#include "platform/ui/ControlLayoutStore.h"

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace cd {

ControlLayoutStore::ControlLayoutStore(StoredSettings& store) : store_(store) {
  store_.AddTable(this);
}

ControlLayoutStore::~ControlLayoutStore() {
  // Commits while this table is still joined and its statements are alive, so that noted sets can
  // still be written.
  store_.Commit();
  store_.RemoveTable(this);
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
}

ControlLayoutStore& ControlLayoutStore::Of(Engine& engine) {
  if (ControlLayoutStore* s = engine.Get<ControlLayoutStore>()) return *s;
  // Declared before `fallback` and so destroyed after it, whose destructor still uses the store.
  static const std::unique_ptr<StoredSettings> store = StoredSettings::InMemory();
  static const std::unique_ptr<ControlLayoutStore> fallback = [] {
    Log::Error("No control layouts were provided on the engine; they are kept in memory only.");
    return std::make_unique<ControlLayoutStore>(*store);
  }();
  return *fallback;
}

std::string ControlLayoutStore::Where() const {
  return store_.FilePath().empty() ? std::string("memory")
                                   : store_.FilePath() + " (table control_layouts)";
}

void ControlLayoutStore::Open() {
  if (opened_) return;
  // Set before the work, so a failed opening is not tried again at each call.
  opened_ = true;
  sqlite3* db = store_.Database();
  if (!db) return;
  const char* make =
      "CREATE TABLE IF NOT EXISTS control_layouts(control_set TEXT PRIMARY KEY NOT NULL, "
      "layout TEXT NOT NULL) WITHOUT ROWID";
  if (sqlite3_exec(db, make, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO control_layouts(control_set, layout) VALUES(?1, ?2) "
                         "ON CONFLICT(control_set) DO UPDATE SET layout = excluded.layout",
                         -1, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "DELETE FROM control_layouts WHERE control_set = ?1", -1, &erase_,
                         nullptr) != SQLITE_OK) {
    Log::Error("Control layouts: cannot use the table control_layouts in " + store_.FilePath() +
               " (" + sqlite3_errmsg(db) + "); layouts are kept in memory only for this run.");
    // Any of the three steps may have failed; finalizing a null statement does nothing.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    return;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT control_set, layout FROM control_layouts", -1, &st, nullptr) !=
      SQLITE_OK)
    return;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* set = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // A layout that is not text (a hand edit that stored a number or a blob) still reads as
    // text here; its words are judged where it is read as a layout.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (set) texts_[set] = text ? text : "";
  }
  sqlite3_finalize(st);
}

const std::string* ControlLayoutStore::Text(std::string_view set) {
  Open();
  // The transparent std::less<> lets a string_view be looked up without building a string.
  auto it = texts_.find(set);
  return it == texts_.end() ? nullptr : &it->second;
}

void ControlLayoutStore::Keep(const std::string& set, std::string text) {
  Open();
  texts_[set] = std::move(text);
  toWrite_.insert(set);
}

void ControlLayoutStore::Forget(const std::string& set) {
  Open();
  // A set without a text has nothing to delete, so it is not noted.
  if (texts_.erase(set)) toWrite_.insert(set);
}

bool ControlLayoutStore::Write(sqlite3* db) {
  if (!upsert_ || !erase_) return true;  // the table could not be used: memory only
  (void)db;
  // Only names are noted, so two Keeps before a commit cost one upsert with the later text, and a
  // name no longer in texts_ becomes a delete.
  for (const std::string& set : toWrite_) {
    auto it = texts_.find(set);
    sqlite3_stmt* st = it == texts_.end() ? erase_ : upsert_;
    sqlite3_bind_text(st, 1, set.c_str(), int(set.size()), SQLITE_TRANSIENT);
    if (it != texts_.end())
      sqlite3_bind_text(st, 2, it->second.c_str(), int(it->second.size()), SQLITE_TRANSIENT);
    if (StoredSettings::RunStatement(st) != SQLITE_DONE) return false;
  }
  return true;
}

}  // namespace cd
