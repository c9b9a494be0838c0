#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <functional>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/core/log.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using Entry = PreferenceStore::Entry;
using Kind = Entry::Kind;

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the trailing X characters in place, so it needs a writable buffer and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "bv-prefs-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // With an error code, a failed removal is ignored; the throwing form would end the process if
    // it threw out of this destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Reads raw bytes, with no skipping of white space, so results can be compared byte for byte. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream closes on return, so a store opened next finds all
// the bytes.
void WriteFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Bits(float f) {
  // The bytes are copied because reading a float through an integer pointer breaks the aliasing
  // rules.
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Every test starts with an empty engine log, so a test can count the lines it caused.
class QuietLog : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    ClearEngineLines();
  }
  void TearDown() override { SetLogEcho(true); }
};

// ---- Behaviour shared by every store ----

enum class Backend { Memory, Sqlite, SqliteReopened };

// These names also become the endings of the test names, so they have to be unique and made of
// letters, digits or underscores.
const char* BackendName(Backend b) {
  switch (b) {
    case Backend::Memory: return "Memory";
    case Backend::Sqlite: return "Sqlite";
    default: return "SqliteReopened";
  }
}
// googletest finds this overload through the enum's namespace and uses it to print the parameter
// in its output.
void PrintTo(Backend b, std::ostream* os) { *os << BackendName(b); }

class PreferenceStoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    ClearEngineLines();
    store_ = Make();
  }
  void TearDown() override {
    // The store is closed before the log is checked, so a complaint made while closing also fails
    // the test. This makes silence a condition of every test on this fixture.
    store_.reset();
    EXPECT_TRUE(EngineLines().empty()) << EngineLines().front();
    SetLogEcho(true);
  }

  PreferenceStore& Store() { return *store_; }

  // What the checks read from. For SqliteReopened that is a fresh store on the same file, so
  // each case also proves that the file, not just the open store's memory, holds the values.
  PreferenceStore& Settled() {
    // The old store is closed before the new one opens; assigning Make() directly would leave both
    // open on the file for a moment. For this backend each call destroys the previous store, so a
    // reference taken from an earlier Store() or Settled() must not be used afterwards.
    if (GetParam() == Backend::SqliteReopened) {
      store_.reset();
      store_ = Make();
    }
    return *store_;
  }

 private:
  std::unique_ptr<PreferenceStore> Make() {
    if (GetParam() == Backend::Memory) return std::make_unique<MemoryPreferenceStore>();
    // The path is the same on each call within a test, which is what lets a reopened store find
    // the earlier values.
    auto store = SqlitePreferenceStore::Open(folder_.Path() / "prefs.db");
    EXPECT_TRUE(store->IsPersistent());
    return store;
  }

  // Declared before store_ so that it is destroyed after it: the folder must outlive a store that
  // has a file open in it.
  TempFolder folder_;
  std::unique_ptr<PreferenceStore> store_;
};

// The first argument is empty, so names start with the suite and end with the backend, as in
// PreferenceStoreTest.DeleteKeyAndDeleteAll/Sqlite.
INSTANTIATE_TEST_SUITE_P(, PreferenceStoreTest,
                         ::testing::Values(Backend::Memory, Backend::Sqlite,
                                           Backend::SqliteReopened),
                         [](const auto& info) { return BackendName(info.param); });

TEST_P(PreferenceStoreTest, ValuesReadBackExactly) {
  const int ints[] = {0, -1, 7, INT_MAX, INT_MIN};
  const float floats[] = {0.1f,
                          -0.0f,
                          1.0f / 3.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  // The length given for "a\0b" keeps the zero byte and what follows; code that treated it as a C
  // string would bring back only "a".
  const std::string strings[] = {"", "Level 12", "caf\xC3\xA9 \xE2\x9C\x93", std::string("a\0b", 3),
                                 std::string(5000, 'x')};
  for (size_t n = 0; n < std::size(ints); ++n) Store().SetInt("i" + std::to_string(n), ints[n]);
  for (size_t n = 0; n < std::size(floats); ++n) {
    Store().SetFloat("f" + std::to_string(n), floats[n]);
  }
  for (size_t n = 0; n < std::size(strings); ++n) {
    Store().SetString("s" + std::to_string(n), strings[n]);
  }
  // Kept out of the table because the bits of a NaN are not required to survive, only that the
  // value is still a NaN.
  Store().SetFloat("nan", std::numeric_limits<float>::quiet_NaN());

  PreferenceStore& store = Settled();
  for (size_t n = 0; n < std::size(ints); ++n) {
    EXPECT_EQ(store.GetInt("i" + std::to_string(n)), ints[n]);
  }
  // Bit patterns, so that -0.0 and the last bit of 0.1f count.
  for (size_t n = 0; n < std::size(floats); ++n) {
    EXPECT_EQ(Bits(store.GetFloat("f" + std::to_string(n))), Bits(floats[n])) << floats[n];
  }
  for (size_t n = 0; n < std::size(strings); ++n) {
    EXPECT_EQ(store.GetString("s" + std::to_string(n)), strings[n]) << n;
  }
  EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
}

TEST_P(PreferenceStoreTest, MissingKeysAndOtherTypesReadAsZero) {
  Store().SetInt("int", 7);
  Store().SetFloat("float", 2.5f);
  Store().SetString("string", "seven");
  struct Case {
    const char* key;
    bool present;
    int i;
    float f;
    const char* s;
  };
  // Reading with the wrong getter gives zero or an empty string and never converts: 2.5f read as
  // an int is 0, not 2. The "Int" row shows that keys are case sensitive.
  const Case cases[] = {
      {"int", true, 7, 0.0f, ""},
      {"float", true, 0, 2.5f, ""},
      {"string", true, 0, 0.0f, "seven"},
      {"missing", false, 0, 0.0f, ""},
      {"Int", false, 0, 0.0f, ""},
  };
  PreferenceStore& store = Settled();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.HasKey(c.key), c.present);
    EXPECT_EQ(store.GetInt(c.key), c.i);
    EXPECT_EQ(store.GetFloat(c.key), c.f);
    EXPECT_EQ(store.GetString(c.key), c.s);
  }
}

TEST_P(PreferenceStoreTest, SetReplacesValueAndType) {
  Store().SetInt("k", 3);
  Store().SetString("k", "three");
  // The single entry proves that the string took the place of the int under the same key. The
  // fields are key, kind, int, float and string, and those the kind does not use stay at zero or
  // empty.
  EXPECT_EQ(Settled().Entries(), (std::vector<Entry>{{"k", Kind::String, 0, 0.0f, "three"}}));
  EXPECT_EQ(Settled().GetInt("k"), 0);

  Settled().SetFloat("k", 1.5f);
  EXPECT_EQ(Settled().GetString("k"), "");
  EXPECT_EQ(Settled().GetFloat("k"), 1.5f);
  Settled().SetFloat("k", 2.5f);
  EXPECT_EQ(Settled().Entries(), (std::vector<Entry>{{"k", Kind::Float, 0, 2.5f, ""}}));
}

TEST_P(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
  Store().SetInt("a", 1);
  Store().SetFloat("b", 2.0f);
  Store().SetString("c", "3");
  Store().DeleteKey("b");
  // Deleting an unknown key must change nothing and, through the check in TearDown, must log
  // nothing.
  Store().DeleteKey("never set");
  EXPECT_FALSE(Settled().HasKey("b"));
  EXPECT_EQ(Settled().Entries().size(), 2u);

  Settled().DeleteAll();
  // In the reopened case this reads the file again, so the deletion has to have reached the disk.
  EXPECT_TRUE(Settled().Entries().empty());
  EXPECT_FALSE(Settled().HasKey("a"));

  // The store stays usable after being emptied.
  Settled().SetInt("a", 4);
  EXPECT_EQ(Settled().GetInt("a"), 4);
}

TEST_P(PreferenceStoreTest, EntriesAreSortedByKey) {
  Store().SetString("level.2", "b");
  Store().SetInt("level.10", 10);
  Store().SetFloat("Volume", 0.5f);
  Store().SetInt("", -1);
  // The order is by character code, not by number or alphabet: the empty key comes first, "V"
  // sorts before "l", and "level.10" comes before "level.2" because "1" is less than "2".
  EXPECT_EQ(Settled().Entries(), (std::vector<Entry>{
                                     {"", Kind::Int, -1, 0.0f, ""},
                                     {"Volume", Kind::Float, 0, 0.5f, ""},
                                     {"level.10", Kind::Int, 10, 0.0f, ""},
                                     {"level.2", Kind::String, 0, 0.0f, "b"},
                                 }));
}

// ---- The SQLite file ----

class SqlitePreferenceStoreTest : public QuietLog {
 protected:
  fs::path File() const { return folder_.Path() / "prefs.db"; }
  // Spells out the name under which the store is expected to put a broken file, such as
  // prefs.db.corrupt-1 in the same folder.
  fs::path Aside(int n) const { return File().string() + ".corrupt-" + std::to_string(n); }
  TempFolder folder_;
};

TEST_F(SqlitePreferenceStoreTest, EachWriteIsCommittedAtOnce) {
  // Neither "new" nor "folder" exists yet, so opening the store has to create both levels.
  fs::path nested = folder_.Path() / "new" / "folder" / "prefs.db";
  auto writer = SqlitePreferenceStore::Open(nested);
  ASSERT_TRUE(writer->IsPersistent());
  writer->SetInt("stage", 4);
  writer->SetString("name", "x");
  writer->DeleteKey("name");

  // A second connection sees every change while the writer is still open: nothing waits in
  // an open transaction for a close that a killed process never reaches.
  auto reader = SqlitePreferenceStore::Open(nested);
  EXPECT_TRUE(reader->IsPersistent());
  EXPECT_EQ(reader->Entries(), writer->Entries());
  EXPECT_EQ(reader->GetInt("stage"), 4);
  EXPECT_TRUE(EngineLines().empty());
  EXPECT_FALSE(fs::exists(nested.string() + ".corrupt-1"));
}

// The bytes follow a fixed formula, so two calls give the same text and a test can compare a file
// with a second call. They start with 13 and 151, which is not how a SQLite file begins.
std::string GarbageBytes() {
  std::string bytes(3000, '\0');
  for (size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<char>((n * 7919 + 13) % 251);
  return bytes;
}

std::string TruncatedStore(const fs::path& scratch) {
  {
    auto store = SqlitePreferenceStore::Open(scratch);
    // Enough rows for several pages, so that half the file loses some of them.
    for (int n = 0; n < 400; ++n) {
      store->SetString("key" + std::to_string(n), std::string(100, 'v'));
    }
  }
  // Read only after the block above has closed the store, so that the rows are in the main file
  // and not in a journal beside it.
  std::string bytes = ReadFile(scratch);
  return bytes.substr(0, bytes.size() / 2);
}

// A store whose page 5 has a run of bytes written over: SQLite still opens it, and its
// integrity check answers in several lines.
std::string ScribbledStore(const fs::path& scratch) {
  TruncatedStore(scratch);
  std::string bytes = ReadFile(scratch);
  for (size_t i = 5 * 4096 - 1500; i < 5 * 4096 - 1400; ++i) bytes[i] = 'A';
  return bytes;
}

// Makes a valid SQLite file without going through the preference store. The connection is closed
// before the bytes are read, for the same reason as in TruncatedStore.
std::string DatabaseWith(const fs::path& scratch, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return ReadFile(scratch);
}

TEST_F(SqlitePreferenceStoreTest, BrokenFileIsSetAsideAndAFreshStoreStarted) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* says = "";  // a part of the line, where it matters
  };
  const Case cases[] = {
      {"garbage bytes", GarbageBytes()},
      {"a truncated store", TruncatedStore(folder_.Path() / "truncated.db")},
      {"a store written over inside", ScribbledStore(folder_.Path() / "scribbled.db"),
       "(the store is damaged: SQLite's integrity check found 2 problem(s))"},
      {"another program's database",
       DatabaseWith(folder_.Path() / "other.db", "CREATE TABLE scores (name TEXT, points INT)"),
       "an SQLite database without a prefs table"},
      {"a prefs table of another shape",
       DatabaseWith(folder_.Path() / "shape.db", "CREATE TABLE prefs (key TEXT, value)"),
       "its prefs table has other columns"},
      {"a prefs table with a column more",
       DatabaseWith(folder_.Path() / "wider.db", "CREATE TABLE prefs (key TEXT, kind INTEGER, value, extra)"),
       "its prefs table has other columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Aside(1));
    WriteFile(File(), c.bytes);
    ClearEngineLines();

    auto store = SqlitePreferenceStore::Open(File());
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->Entries().empty());
    // Byte for byte: the file is set aside as found, not first converted to our journal mode.
    EXPECT_TRUE(ReadFile(Aside(1)) == c.bytes);
    ASSERT_EQ(EngineLines().size(), 1u);
    EXPECT_NE(EngineLines()[0].find(File().string() + " "), std::string::npos) << EngineLines()[0];
    EXPECT_NE(EngineLines()[0].find(Aside(1).string()), std::string::npos) << EngineLines()[0];
    EXPECT_EQ(EngineLines()[0].find('\n'), std::string::npos) << EngineLines()[0];
    EXPECT_NE(EngineLines()[0].find(c.says), std::string::npos) << EngineLines()[0];

    store->SetInt("stage", 2);
    store.reset();
    EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetInt("stage"), 2);
    EXPECT_FALSE(fs::exists(Aside(2)));
    EXPECT_EQ(EngineLines().size(), 1u);
  }
}

// A store from before the identity row (or one that lost that table) keeps its values and
// is given the table, not taken for a finished store because its prefs table is there.
TEST_F(SqlitePreferenceStoreTest, AStoreWithOnlyItsPrefsTableIsGivenAnIdentity) {
  DatabaseWith(File(),
               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
               "INSERT INTO prefs VALUES ('stage', 0, 3)");
  auto store = SqlitePreferenceStore::Open(File());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("stage"), 3);
  store->SetInt("stage", 4);
  store.reset();
  EXPECT_FALSE(fs::exists(Aside(1)));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT writes FROM store_identity", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_GE(sqlite3_column_int(s, 0), 1) << "the write was counted";
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << "one identity row";
  sqlite3_finalize(s);
  sqlite3_close(db);
  EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetInt("stage"), 4);
}

TEST_F(SqlitePreferenceStoreTest, SetAsideTakesTheFirstFreeNumber) {
  WriteFile(Aside(1), "older");
  WriteFile(File(), GarbageBytes());
  auto store = SqlitePreferenceStore::Open(File());
  // A file set aside earlier must never be overwritten, so with number 1 taken the garbage goes to
  // number 2.
  EXPECT_EQ(ReadFile(Aside(1)), "older");
  EXPECT_TRUE(ReadFile(Aside(2)) == GarbageBytes());
  EXPECT_TRUE(store->IsPersistent());
}

TEST_F(SqlitePreferenceStoreTest, UnwritablePlaceFallsBackToMemory) {
  WriteFile(folder_.Path() / "a file", "not a folder");
  fs::create_directories(folder_.Path() / "a folder");
  // In the first case the parent is a plain file, so no folder can be made there; in the second
  // the path itself is a folder and cannot be opened as a database.
  const fs::path cases[] = {folder_.Path() / "a file" / "prefs.db", folder_.Path() / "a folder"};
  for (const fs::path& file : cases) {
    SCOPED_TRACE(file);
    ClearEngineLines();
    auto store = SqlitePreferenceStore::Open(file);
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(EngineLines().size(), 1u);
    EXPECT_NE(EngineLines()[0].find(file.parent_path().string()), std::string::npos);
    EXPECT_NE(EngineLines()[0].find("--data-dir"), std::string::npos) << EngineLines()[0];

    // The game runs on: values live for the run, and nothing was renamed.
    store->SetInt("stage", 3);
    EXPECT_EQ(store->GetInt("stage"), 3);
    // Writing to the memory fallback must not log again; the message from Open is the only one.
    EXPECT_EQ(EngineLines().size(), 1u);
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
  }
  EXPECT_EQ(ReadFile(folder_.Path() / "a file"), "not a folder");
}

// ---- Two processes on one store ----

// Joins the stored text and this run's with a separator, so a test sees which stored text
// the merge was given.
std::string JoinMerge(const std::string* stored, std::string_view mine) {
  // A null pointer means there was no stored text, and "(none)" makes that visible in the result,
  // apart from a stored empty string.
  return (stored ? *stored : std::string("(none)")) + "+" + std::string(mine);
}

TEST_F(SqlitePreferenceStoreTest, MergeReadsWhatTheFileHoldsNowNotWhatWasLoaded) {
  auto first = SqlitePreferenceStore::Open(File());
  auto second = SqlitePreferenceStore::Open(File());
  first->MergeString("record", "a", JoinMerge);
  EXPECT_EQ(first->GetString("record"), "(none)+a");
  // `second` loaded before `first` wrote; its merge still sees that write.
  second->MergeString("record", "b", JoinMerge);
  // A merge with the values loaded at Open would give "(none)+b" and lose the first store's text.
  EXPECT_EQ(second->GetString("record"), "(none)+a+b");
  EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetString("record"), "(none)+a+b");
  // A key of another type is no text to merge with.
  second->SetInt("number", 3);
  // The key holds the int 3, so the merge function is given null and not "3".
  second->MergeString("number", "c", JoinMerge);
  EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetString("number"), "(none)+c");
  EXPECT_TRUE(EngineLines().empty());
}

// Another connection that holds the write lock, as a second program would.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first write,
    // and the store under test would find the file free.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() { Release(); }
  void Release() {
    // Makes a second call harmless, since the destructor calls Release again after a test has done
    // so itself.
    if (!db_) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(SqlitePreferenceStoreTest, WritesThatFindTheFileLockedAreKeptAndLandOnceItFrees) {
  auto store = SqlitePreferenceStore::Open(File());
  store->SetInt("stage", 1);
  WriteLock lock(File());

  // Nine writes to one key while the file is locked. Only the last value, 10, needs to wait, so
  // with "name" and "record" the count below is 3 and not 11.
  for (int n = 2; n <= 10; ++n) store->SetInt("stage", n);
  store->SetString("name", "x");
  store->MergeString("record", "a", JoinMerge);
  EXPECT_EQ(store->GetInt("stage"), 10);
  EXPECT_EQ(store->PendingWrites(), 3u) << "one waiting write per key";
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find(File().string() + " is locked"), std::string::npos) << EngineLines()[0];

  // Once the lock is gone, the next write brings the file up to date, in order.
  lock.Release();
  // The waiting writes are not sent by the release itself; this write takes them along, and the
  // count drops to 0.
  store->SetFloat("Volume", 0.5f);
  EXPECT_EQ(store->PendingWrites(), 0u);
  auto reread = SqlitePreferenceStore::Open(File());
  EXPECT_EQ(reread->GetInt("stage"), 10);
  EXPECT_EQ(reread->GetString("name"), "x");
  EXPECT_EQ(reread->GetString("record"), "(none)+a");
  EXPECT_EQ(reread->GetFloat("Volume"), 0.5f);
  EXPECT_EQ(EngineLines().size(), 1u);
}

TEST_F(SqlitePreferenceStoreTest, WritesStillLockedAtCloseAreTriedOnceMoreThenReported) {
  {
    auto store = SqlitePreferenceStore::Open(File());
    store->SetInt("stage", 1);
    WriteLock lock(File());
    store->SetInt("stage", 2);
    store->DeleteAll();
    store->SetInt("level", 5);
    // DeleteAll makes the waiting write of "stage" pointless, so what remains is the deletion and
    // then "level", in that order. Swapped, they would erase the 5.
    ASSERT_EQ(store->PendingWrites(), 2u);
    lock.Release();
  }  // the close writes them
  auto reread = SqlitePreferenceStore::Open(File());
  EXPECT_FALSE(reread->HasKey("stage"));
  EXPECT_EQ(reread->GetInt("level"), 5);

  {
    auto store = SqlitePreferenceStore::Open(File());
    WriteLock lock(File());
    store->SetInt("level", 6);
    // Drops what was logged when the write met the lock, so the line counted below comes from the
    // close.
    ClearEngineLines();
    // Closed by hand while the lock is held. At the end of the block the lock, declared later,
    // would be released first and the final attempt would succeed.
    store.reset();
    ASSERT_EQ(EngineLines().size(), 1u);
    EXPECT_NE(EngineLines()[0].find("could not be saved"), std::string::npos) << EngineLines()[0];
  }
  EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetInt("level"), 5) << "what the file held is kept";
}

// Runs `body` in a child process after `setup` (which may change what the child is allowed);
// returns the child's exit status. The body reports failures through its exit code; gtest
// assertions in it reach this process only that way.
int InChild(const std::function<bool()>& setup, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!setup()) _exit(90);
    SetLogEcho(false);
    ClearEngineLines();
    int rc = body();
    for (const std::string& line : EngineLines()) std::fprintf(stderr, "child logged: %s\n", line.c_str());
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SqlitePreferenceStoreTest, MergesOfSeveralKeysLandInOneWrite) {
  auto first = SqlitePreferenceStore::Open(File());
  auto second = SqlitePreferenceStore::Open(File());
  first->MergeStrings(std::vector<PreferenceStore::StringMergeWrite>{{"record", "a", JoinMerge}, {"bests", "x", JoinMerge}});
  // `second` loaded before; its merge of both keys reads what `first` wrote to each.
  WriteLock lock(File());
  second->MergeStrings(std::vector<PreferenceStore::StringMergeWrite>{{"record", "b", JoinMerge}, {"bests", "y", JoinMerge}});
  EXPECT_EQ(second->PendingWrites(), 1u) << "one write for both keys";
  EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetString("bests"), "(none)+x") << "neither key lands alone";
  lock.Release();
  second->SetInt("other", 1);
  auto reread = SqlitePreferenceStore::Open(File());
  EXPECT_EQ(reread->GetString("record"), "(none)+a+b");
  EXPECT_EQ(reread->GetString("bests"), "(none)+x+y");
  EXPECT_EQ(second->GetString("bests"), "(none)+x+y") << "the store's own copy holds the merge";
}

// What the file itself holds for `key`: its kind and value as text, or "" when absent.
std::string RawRow(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &s, nullptr);
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  std::string row;
  if (sqlite3_step(s) == SQLITE_ROW)
    row = std::to_string(sqlite3_column_int(s, 0)) + ":" + reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return row;
}

TEST_F(SqlitePreferenceStoreTest, ARowOfAKindThisVersionCannotReadIsMovedAsideUnchanged) {
  SqlitePreferenceStore::Open(File())->SetString("StageData", "{\"progress\":1}");
  DatabaseWith(File(), "UPDATE prefs SET kind = 77 WHERE key = 'StageData'");

  auto store = SqlitePreferenceStore::Open(File());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_FALSE(store->HasKey("StageData"));
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("\"StageData.unreadable\""), std::string::npos) << EngineLines()[0];
  EXPECT_EQ(store->TakeWarnings(), std::vector<std::string>{EngineLines()[0].substr(std::strlen("[prefs] "))})
      << "the player is told the same";
  // Writing the key afresh no longer touches the old value.
  store->SetString("StageData", "new");
  store.reset();
  EXPECT_EQ(RawRow(File(), "StageData.unreadable"), "77:{\"progress\":1}");
  EXPECT_EQ(RawRow(File(), "StageData"), "2:new");
  ClearEngineLines();
  SqlitePreferenceStore::Open(File());
  EXPECT_TRUE(EngineLines().empty()) << "a value already set aside stays where it is";
  EXPECT_EQ(RawRow(File(), "StageData.unreadable"), "77:{\"progress\":1}");
}

// Many copies opening one new folder at the same moment take turns setting the file up; none
// of them finds it "locked" and goes on without saving.
TEST_F(SqlitePreferenceStoreTest, CopiesStartedTogetherOnANewFolderAllSave) {
  constexpr int kCopies = 24;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int n = 0; n < kCopies; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(91);  // all start when the pipe closes
      SetLogEcho(false);
      auto store = SqlitePreferenceStore::Open(File());
      store->SetInt("copy" + std::to_string(n), n + 1);
      // A write that finds another copy writing is put off and says so; only the open counts.
      bool ok = store->IsPersistent();
      for (const std::string& line : EngineLines()) {
        if (line.find("is locked by another program") != std::string::npos) continue;
        std::fprintf(stderr, "copy %d logged: %s\n", n, line.c_str());
        ok = false;
      }
      store.reset();
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  int failed = 0;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(failed, 0);
  auto store = SqlitePreferenceStore::Open(File());
  for (int n = 0; n < kCopies; ++n) EXPECT_EQ(store->GetInt("copy" + std::to_string(n)), n + 1) << n;
}

// Writes `value` under "StageData" in a child that then dies, leaving the write in the
// journal beside `file`, as a killed run leaves it.
void WriteAndDie(const fs::path& file, const std::string& value) {
  EXPECT_EQ(InChild([] { return true; },
                    [&] {
                      auto* store = SqlitePreferenceStore::Open(file).release();  // never closed
                      store->SetString("StageData", value);
                      _exit(store->IsPersistent() ? 0 : 1);
                      return 0;
                    }),
            0);
}

TEST_F(SqlitePreferenceStoreTest, AJournalFromAnotherStoreIsMovedAsideNotReplayed) {
  const fs::path other = folder_.Path() / "other" / "prefs.db";
  for (const fs::path& f : {File(), other}) SqlitePreferenceStore::Open(f)->SetString("StageData", "closed " + f.string());
  // This store's own journal, left by a killed run, is replayed as always.
  WriteAndDie(File(), "mine");
  ASSERT_GT(fs::file_size(File().string() + "-wal"), 0u);
  EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetString("StageData"), "mine");
  EXPECT_TRUE(EngineLines().empty()) << EngineLines().front();

  // Another store's, copied in beside this one, is not.
  WriteAndDie(other, "theirs");
  fs::copy_file(other.string() + "-wal", File().string() + "-wal", fs::copy_options::overwrite_existing);
  const std::string foreign = ReadFile(File().string() + "-wal");
  auto store = SqlitePreferenceStore::Open(File());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetString("StageData"), "mine");
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("holds another store's changes"), std::string::npos) << EngineLines()[0];
  EXPECT_TRUE(ReadFile(File().string() + "-wal.foreign-1") == foreign) << "kept as it came";
  store->SetString("LatestOpenedLevel", "3");
  store.reset();
  EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetString("StageData"), "mine");
}

TEST_F(SqlitePreferenceStoreTest, APlaceThatCannotHoldAStoreSaysWhyInOneLine) {
  const fs::path longFolder = folder_.Path() / std::string(250, 'd') / std::string(250, 'e');
  fs::create_directories(longFolder);
  fs::create_symlink(folder_.Path() / "gone" / "prefs.db", folder_.Path() / "dangling.db");
  fs::create_symlink(folder_.Path() / "loop-b.db", folder_.Path() / "loop-a.db");
  fs::create_symlink(folder_.Path() / "loop-a.db", folder_.Path() / "loop-b.db");
  struct Case {
    fs::path file;
    const char* says;
  };
  const Case cases[] = {
      {longFolder / "prefs.db", "is too long ("},
      {folder_.Path() / "dangling.db", "is a broken symbolic link"},
      {folder_.Path() / "loop-a.db", "is a symbolic link that loops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string().substr(0, 80));
    ClearEngineLines();
    auto store = SqlitePreferenceStore::Open(c.file);
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(EngineLines().size(), 1u);
    const std::string& line = EngineLines()[0];
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(line.find("permissions"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
  EXPECT_FALSE(fs::exists(folder_.Path() / "gone")) << "nothing was made at the link's target";

  // The longest path that works still does: 504 characters, the journal's name beside it
  // taking SQLite's 512 with its terminator.
  fs::path atLimit = fs::absolute(folder_.Path()) / std::string(200, 'a') / std::string(200, 'c');
  const size_t rest = 504 - atLimit.string().size() - std::string("/prefs.db").size() - 1;
  atLimit /= std::string(rest, 'b');
  fs::create_directories(atLimit);
  ASSERT_EQ((atLimit / "prefs.db").string().size(), 504u);
  ClearEngineLines();
  EXPECT_TRUE(SqlitePreferenceStore::Open(atLimit / "prefs.db")->IsPersistent());
  EXPECT_TRUE(EngineLines().empty());
}

// Runs `body` in a child whose files may grow to `bytes` at most (a quota or a full disk
// look the same to the store); returns the child's exit status.
int WithFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
  return InChild(
      [bytes] {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        rlimit limit{bytes, bytes};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      body);
}

TEST_F(SqlitePreferenceStoreTest, NoRoomToWriteIsSaidAsSuch) {
  // A new store cannot even be set up; a full one is read, and its next growing write fails.
  EXPECT_EQ(WithFileSizeLimit(0, [&] {
              auto store = SqlitePreferenceStore::Open(File());
              if (store->IsPersistent() || EngineLines().size() != 1) return 1;
              const std::string& line = EngineLines()[0];
              return line.find("out of space") != std::string::npos && line.find("free some space") != std::string::npos &&
                             line.find("permissions") == std::string::npos
                         ? 0
                         : 2;
            }),
            0);
  for (const char* journal : {"", "-wal", "-shm"}) fs::remove(File().string() + journal);
  { SqlitePreferenceStore::Open(File())->SetInt("stage", 1); }
  const auto size = static_cast<rlim_t>(fs::file_size(File()));
  EXPECT_EQ(WithFileSizeLimit(size, [&] {
              auto store = SqlitePreferenceStore::Open(File());
              if (store->GetInt("stage") != 1) return 1;
              for (int n = 0; n < 50; ++n) store->SetString("big" + std::to_string(n), std::string(4000, 'x'));
              const std::vector<std::string> warnings = store->TakeWarnings();
              if (warnings.size() != 1) return 2;
              return warnings[0].find("out of space") != std::string::npos ? 0 : 3;
            }),
            0);
}

// ---- Stores this user may not change ----

// Runs `body` in a child process as an unprivileged user (root may read any file, so the
// checks on rights mean nothing as root); returns the child's exit status.
int AsUnprivilegedUser(const std::function<int()>& body) {
  return InChild([] { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }, body);
}

TEST_F(SqlitePreferenceStoreTest, AStoreWithoutRightsIsLeftAloneAndAReadOnlyOneIsRead) {
  {
    auto store = SqlitePreferenceStore::Open(File());
    store->SetInt("LatestOpenedLevel", 6);
  }
  const std::string bytes = ReadFile(File());
  fs::permissions(folder_.Path(), fs::perms::all);  // the unprivileged user may enter

  struct Case {
    const char* name;
    fs::perms file, folder;
    int level;             // what the store reads; 0 when it could not be read
    const char* message;   // a part of the one line it logs
  };
  // The last case leaves the file itself writable. SQLite also has to create journal files beside
  // the database, so a folder without write permission is enough to make the store read-only.
  const Case cases[] = {
      {"no rights to the file", fs::perms::none, fs::perms::all, 0, "permission denied"},
      {"a read-only file", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       fs::perms::all, 6, "can be read but not written"},
      {"a read-only folder", fs::perms::all, fs::perms::owner_read | fs::perms::owner_exec |
       fs::perms::others_read | fs::perms::others_exec, 6, "can be read but not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the store file alone, as a closed store leaves it.
    for (const char* journal : {"-wal", "-shm"}) fs::remove(File().string() + journal);
    fs::permissions(File(), c.file);
    fs::permissions(folder_.Path(), c.folder);
    // Each check returns its own number, so a failing rc names the first one that did not hold: 3,
    // for example, means that the value set during the run was not kept.
    int rc = AsUnprivilegedUser([&] {
      auto store = SqlitePreferenceStore::Open(File());
      if (store->IsPersistent()) return 1;
      if (store->GetInt("LatestOpenedLevel") != c.level) return 2;
      store->SetInt("LatestOpenedLevel", 7);  // kept for the run, and no second message
      if (store->GetInt("LatestOpenedLevel") != 7) return 3;
      if (EngineLines().size() != 1) return 4;
      const std::string& line = EngineLines()[0];
      if (line.find(File().string()) == std::string::npos || line.find(c.message) == std::string::npos) return 5;
      return 0;
    });
    // Rights are restored before the checks, because the first case leaves the file unreadable
    // even to its owner, and the next round and the final cleanup must be able to remove files
    // from the folder.
    fs::permissions(folder_.Path(), fs::perms::all);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(fs::exists(Aside(1))) << "nothing was moved aside";
    EXPECT_TRUE(ReadFile(File()) == bytes) << "the store was not changed";
  }
}

// ---- The data folder ----

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // Copied into a string because a later setenv may invalidate the pointer from getenv. An
      // unset variable is stored as nullopt, so that it is not restored as an empty one.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Put(name, value);
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DataFolderTest, FollowsXdgThenHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    fs::path expected;
  };
  // An empty or relative XDG_DATA_HOME counts as unset and HOME is used instead. An empty HOME
  // counts as unset too, which leaves a folder under the current directory.
  const Case cases[] = {
      {"/data/xdg", "/home/p", "/data/xdg/brickvolley"},
      {"", "/home/p", "/home/p/.local/share/brickvolley"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/brickvolley"},
      {std::nullopt, "/home/p", "/home/p/.local/share/brickvolley"},
      {std::nullopt, std::nullopt, "./brickvolley-data"},
      {std::nullopt, "", "./brickvolley-data"},
  };
  for (const Case& c : cases) {
    Put("XDG_DATA_HOME", c.xdg);
    Put("HOME", c.home);
    EXPECT_EQ(DefaultDataFolder(), c.expected)
        << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace bv
