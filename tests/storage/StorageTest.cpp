// The stored settings: values survive reopening and a killed process, keys are only data, a
// damaged file is moved aside, and a frame writes only what it changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"

namespace fs = std::filesystem;
using cd::LogLevel;
using cd::StoredSettings;
using cd::Log::Count;

namespace {

class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("cd-storage-" + std::to_string(getpid()) + "-" + std::to_string(++n));
    fs::remove_all(dir);
    cd::Log::Clear();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string DbPath() const { return (dir / "settings.db").string(); }

  // Runs SQL on the database from a connection of the test's own.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  int64_t QueryInt(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(DbPath().c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
  }

  fs::path dir;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(Storage, ValuesSurviveReopeningAndKeysAreOnlyData) {
  const std::string hostile[] = {
      "x'); DROP TABLE settings;--", "\"; DELETE FROM settings; --", "%s%n", "", "ключ монет",
      std::string("nul\0inside", 10)};
  {
    auto s = StoredSettings::Open(dir.string());
    ASSERT_TRUE(s->OnDisk());
    EXPECT_TRUE(fs::is_directory(dir)) << "the folder is made when missing";
    s->SetInt("coins", 1500);
    s->SetInt("low", INT32_MIN);
    s->SetInt("high", INT32_MAX);
    s->SetInt("zero", 0);
    for (size_t i = 0; i < std::size(hostile); ++i) s->SetInt(hostile[i], int32_t(i) + 10);
    EXPECT_EQ(s->GetInt("coins"), 1500) << "reads see writes at once, before any commit";
    s->Shutdown();
  }
  auto s = StoredSettings::Open(dir.string());
  EXPECT_EQ(s->GetInt("coins"), 1500);
  EXPECT_EQ(s->GetInt("low"), INT32_MIN);
  EXPECT_EQ(s->GetInt("high"), INT32_MAX);
  EXPECT_TRUE(s->HasKey("zero")) << "a key written with 0 still exists";
  EXPECT_EQ(s->GetInt("never written"), 0);
  EXPECT_FALSE(s->HasKey("never written"));
  for (size_t i = 0; i < std::size(hostile); ++i)
    EXPECT_EQ(s->GetInt(hostile[i]), int32_t(i) + 10) << "key #" << i;
  EXPECT_FALSE(s->HasKey("nul")) << "a key is kept whole, past an embedded NUL";

  const auto all = s->All();
  EXPECT_EQ(all.size(), 4 + std::size(hostile));
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(Count(LogLevel::Error, ""), 0);
}

TEST_F(Storage, CommitWritesOnlyWhatChanged) {
  auto s = StoredSettings::Open(dir.string());
  s->SetInt("a", 1);
  s->SetInt("b", 2);
  ASSERT_TRUE(s->Commit());
  // Count the rows each commit touches with triggers, which run inside the store's own writes.
  Sql("CREATE TABLE writes(key TEXT);"
      "CREATE TRIGGER wi AFTER INSERT ON settings BEGIN INSERT INTO writes VALUES(new.key); END;"
      "CREATE TRIGGER wu AFTER UPDATE ON settings BEGIN INSERT INTO writes VALUES(new.key); END;");
  auto writes = [&] { return QueryInt("SELECT count(*) FROM writes"); };

  s->SetInt("a", 1);  // the same value: no change
  EXPECT_TRUE(s->Commit());
  EXPECT_EQ(writes(), 0);

  for (int i = 0; i < 5; ++i) s->SetInt("a", 100 + i);  // many writes in a frame, one row
  s->SetInt("c", 3);
  EXPECT_EQ(s->PendingCount(), 2u);
  s->Commit();
  EXPECT_EQ(writes(), 2);
  EXPECT_EQ(QueryInt("SELECT value FROM settings WHERE key = 'a'"), 104);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM writes WHERE key = 'b'"), 0);

  cd::EngineRunner engine;
  engine.AddSubsystem(s.get());
  engine.Frame(0.02);
  engine.Frame(0.02);
  EXPECT_EQ(writes(), 2) << "frames that change nothing write nothing";
  s->SetInt("b", 7);
  engine.Frame(0.02);
  EXPECT_EQ(writes(), 3) << "the end of a frame commits";
  EXPECT_EQ(QueryInt("SELECT value FROM settings WHERE key = 'b'"), 7);
}

TEST_F(Storage, AFailedWriteKeepsTheValuesAndRetries) {
  auto s = StoredSettings::Open(dir.string());
  s->SetInt("coins", 5);
  ASSERT_TRUE(s->Commit());

  // Another connection holds the write lock, as a full or read-only disk would refuse the write.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  s->SetInt("coins", 6);
  EXPECT_FALSE(s->Commit());
  EXPECT_FALSE(s->Commit());
  EXPECT_EQ(Count(LogLevel::Error, "cannot write " + DbPath()), 1)
      << "one line per run of failures";
  EXPECT_EQ(s->GetInt("coins"), 6);
  EXPECT_EQ(s->PendingCount(), 1u);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(s->Commit());
  EXPECT_EQ(QueryInt("SELECT value FROM settings WHERE key = 'coins'"), 6);
  EXPECT_EQ(s->PendingCount(), 0u);
}

TEST_F(Storage, ADamagedFileIsMovedAsideAndAFreshStoreStarts) {
  // A real database with enough rows to span several pages, to be broken in different ways.
  auto makeRealDb = [&] {
    auto s = StoredSettings::Open(dir.string());
    for (int i = 0; i < 400; ++i) s->SetInt("key number " + std::to_string(i), i);
    s->Shutdown();
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"garbage bytes",
       [&] {
         fs::create_directories(dir);
         std::ofstream(DbPath(), std::ios::binary) << std::string(3000, '\x5a') << "not sqlite";
       }},
      {"truncated",
       [&] {
         makeRealDb();
         fs::resize_file(DbPath(), fs::file_size(DbPath()) / 2 + 100);
       }},
      {"corrupt pages",
       [&] {
         makeRealDb();
         std::fstream f(DbPath(), std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(4096 + 8);  // inside the second page, past its header
         f << std::string(3000, '\xff');
       }},
      {"wrong shape",
       [&] {
         fs::create_directories(dir);
         Sql("CREATE TABLE settings(name TEXT, amount REAL)");
       }},
      {"no unique key",
       [&] {
         fs::create_directories(dir);
         Sql("CREATE TABLE settings(key TEXT, value INTEGER)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    c.damage();
    const std::string bytes = ReadFile(DbPath());
    cd::Log::Clear();

    auto s = StoredSettings::Open(dir.string());
    EXPECT_EQ(Count(LogLevel::Error, ""), 1);
    EXPECT_EQ(Count(LogLevel::Error, DbPath() + " was damaged"), 1);
    EXPECT_TRUE(ReadFile(DbPath() + ".damaged") == bytes) << "the damaged file is kept as it was";
    ASSERT_TRUE(s->OnDisk());
    EXPECT_TRUE(s->All().empty());
    s->SetInt("coins", 42);
    s.reset();
    EXPECT_EQ(StoredSettings::Open(dir.string())->GetInt("coins"), 42);
  }

  // A second damaged file does not overwrite the first one kept aside.
  std::ofstream(DbPath(), std::ios::binary) << "garbage again, and long enough to be a header...";
  StoredSettings::Open(dir.string());
  EXPECT_TRUE(fs::exists(DbPath() + ".damaged"));
  EXPECT_TRUE(fs::exists(DbPath() + ".damaged.1"));
}

TEST_F(Storage, OfGivesTheProvidedStoreOrOneInMemory) {
  cd::Engine withStore, without;
  auto s = StoredSettings::InMemory();
  withStore.Provide(s.get());
  EXPECT_EQ(&StoredSettings::Of(withStore), s.get());
  EXPECT_EQ(Count(LogLevel::Error, ""), 0);

  StoredSettings& fallback = StoredSettings::Of(without);
  fallback.SetInt("coins", 9);
  EXPECT_EQ(StoredSettings::Of(without).GetInt("coins"), 9);
  EXPECT_EQ(Count(LogLevel::Error, "No stored settings were provided"), 1) << "once, not per call";
  EXPECT_FALSE(fallback.OnDisk());
}

// The child stores values over frames of a real engine and reports each finished frame through a
// pipe; the parent kills it at once after a report. Every finished frame must be on disk, and
// the frames must be whole: a frame's values are all there or none of them.
TEST_F(Storage, EveryFinishedFrameSurvivesAKill) {
  constexpr int kKeys = 7;
  const int killAfter[] = {1, 3, 17, 60};
  for (int round = 0; round < int(std::size(killAfter)); ++round) {
    SCOPED_TRACE("killed after frame " + std::to_string(killAfter[round]));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      auto store = StoredSettings::Open(dir.string());
      cd::EngineRunner engine;
      engine.AddSubsystem(store.get());
      for (int32_t frame = 1;; ++frame) {
        store->SetInt("frame", frame);
        store->SetInt("key " + std::to_string(frame % kKeys), frame);
        engine.Frame(0.02);
        if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
      }
    }
    close(fds[1]);
    int32_t finished = 0, got = 0;
    while (finished < killAfter[round] && read(fds[0], &got, sizeof got) == sizeof got)
      finished = got;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto s = StoredSettings::Open(dir.string());
    const int32_t last = s->GetInt("frame");
    EXPECT_GE(last, finished);
    for (int k = 0; k < kKeys; ++k) {
      // The newest frame up to `last` that wrote this key.
      int32_t expect = 0;
      for (int32_t f = 1; f <= last; ++f)
        if (f % kKeys == k) expect = f;
      EXPECT_EQ(s->GetInt("key " + std::to_string(k)), expect) << "key " << k;
    }
    EXPECT_EQ(Count(LogLevel::Error, ""), 0);
    s.reset();
    fs::remove_all(dir);
  }
}
