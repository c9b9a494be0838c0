#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace bv {

namespace fs = std::filesystem;
using Kind = PreferenceStore::Entry::Kind;

// ---- The SQLite file ----

namespace {

// The prefs table (created in Prime) stores `kind` beside an untyped `value` column: with no
// declared type SQLite keeps each value exactly as bound (a float goes in as a double, which
// holds every float exactly).
const std::vector<std::string> kColumns = {"key", "kind", "value"};

// Why an attempt to open failed decides what Open does next: a file that is not a store is
// set aside; anything else (permissions, a full disk, a folder in the way) would fail the
// same way with a fresh file, so renaming the old one would only lose it.
// A file this user may not read is neither: it is left alone, as its owner may still need it.
// A lock held by another copy is only a wait, and a full disk says what to free.
enum class Failure { None, NotAStore, CannotWrite, NoRights, Locked, NoSpace };

// How long a write waits for another process's lock before it is put off to the next write:
// well under a frame. Opening waits longer, as no frame is running yet.
constexpr int kWriteWaitMs = 5;
constexpr int kOpenWaitMs = 2000;
// At exit nothing else is waiting on us, so writes still put off get one longer try.
constexpr int kCloseWaitMs = 1000;
// Copies started together on a new folder take turns setting the file up; a copy that finds
// it locked tries again for this long, as a write would wait, before it gives up.
constexpr int kOpenLockedMs = 10000;
constexpr int kOpenRetryMs = 20;
// The longest path SQLite's Unix file layer opens a store at: its limit of 512 bytes holds
// the names of the journals beside the store too, and "-journal" is the longest suffix.
constexpr size_t kMaxStorePath = 512 - 8;

// One row naming the store (a random id) and counting its writes. Every write transaction
// updates it, so every journal the store leaves behind carries that page: a journal copied in
// from another store (a restored backup, a synced folder) brings another id with it.
constexpr const char* kIdentityTable =
    "CREATE TABLE IF NOT EXISTS store_identity (id INTEGER NOT NULL, writes INTEGER NOT NULL)";

bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool IsLocked(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A full disk reaches SQLite as SQLITE_FULL from some calls and as a plain I/O error from
// others; the system's error number tells them apart. A file-size limit (EFBIG) and a quota
// are the same to the player: there is no room to write.
bool IsOutOfSpace(int rc, sqlite3* db) {
  if ((rc & 0xff) == SQLITE_FULL) return true;
  if ((rc & 0xff) != SQLITE_IOERR || !db) return false;
  const int e = sqlite3_system_errno(db);
  return e == ENOSPC || e == EFBIG || e == EDQUOT;
}

constexpr const char* kOutOfSpace = "out of space: the disk is full or a file-size limit is reached";

// A path as an SQLite URI path: the characters URIs reserve are escaped.
std::string UriPath(const fs::path& file) {
  std::string out;
  for (unsigned char c : fs::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

struct SqlitePreferenceStore::Database {
  sqlite3* db = nullptr;
  // Cached for the life of the store: every Set and Delete runs one of these.
  Statement save;
  Statement erase;
  Statement eraseAll;
  Statement find;  // what a merge reads inside its write
  Statement bump;  // the store's write count, touched by every write (see kIdentityTable)
  Failure failure = Failure::None;
  std::string reason;
  // Opened and loaded, but the file cannot take writes (read-only file, folder or mount).
  bool readOnly = false;
  // The shape check found both of the store's tables.
  bool hasTables = false;
  // Rows whose kind this version cannot read: key and kind.
  std::vector<std::pair<std::string, int>> foreign;

  // close_v2 because the cached statements are finalized after this body, by their own
  // destructors; the connection closes (and checkpoints the WAL) once the last one goes.
  ~Database() { sqlite3_close_v2(db); }

  // Opens, checks and loads `file` into `values`; on failure `failure` and `reason` say why.
  static std::unique_ptr<Database> Attempt(const fs::path& file, MemoryPreferenceStore& values) {
    auto db = std::make_unique<Database>();
    values.DeleteAll();
    if (db->OpenFile(file) && db->CheckShape() && db->Prime() && db->Load(values) && db->PrepareWrites())
      db->readOnly = sqlite3_db_readonly(db->db, "main") == 1;
    return db;
  }

  // Attempt, tried again while another copy holds the file locked: the first writes of a
  // fresh store (its journal mode, its table) need the file to themselves for a moment.
  static std::unique_ptr<Database> AttemptWaiting(const fs::path& file, MemoryPreferenceStore& values) {
    std::unique_ptr<Database> db = Attempt(file, values);
    for (int waited = 0; db->failure == Failure::Locked && waited < kOpenLockedMs; waited += kOpenRetryMs) {
      db.reset();
      ::usleep(kOpenRetryMs * 1000);
      db = Attempt(file, values);
    }
    return db;
  }

  // Moves every row of a kind this version cannot read to "<key>.unreadable", unchanged,
  // so that saving the key afresh cannot lose it; returns the keys moved, with their kinds.
  std::vector<std::pair<std::string, int>> MoveForeignAside();

  // Only reads `file` into `values`, for a store that cannot be written. Reading a store in
  // write-ahead mode needs its shared-memory index beside it; where the folder cannot take
  // one, the file is read as it stands (immutable), without the journal of a killed run.
  static std::unique_ptr<Database> AttemptReading(const fs::path& file, MemoryPreferenceStore& values) {
    std::unique_ptr<Database> db;
    for (const char* how : {"?mode=ro", "?immutable=1"}) {
      db = std::make_unique<Database>();
      values.DeleteAll();
      int rc = sqlite3_open_v2(("file:" + UriPath(file) + how).c_str(), &db->db,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      if (rc != SQLITE_OK) {
        db->Fail(rc, "open to read");
        continue;
      }
      sqlite3_extended_result_codes(db->db, 1);
      sqlite3_busy_timeout(db->db, kOpenWaitMs);
      if (db->CheckShape() && db->Load(values)) return db;
      if (db->failure == Failure::NotAStore) return db;
    }
    return db;
  }

  bool Fail(int rc, std::string_view during) {
    failure = IsCorruption(rc)           ? Failure::NotAStore
              : IsLocked(rc)             ? Failure::Locked
              : IsOutOfSpace(rc, db)     ? Failure::NoSpace
                                         : Failure::CannotWrite;
    reason = failure == Failure::NoSpace ? kOutOfSpace : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Which step failed only helps with the environment failures; corruption says enough.
    if (failure == Failure::CannotWrite) reason = std::string(during) + ": " + reason;
    return false;
  }
  bool FailShape(std::string why) {
    failure = Failure::NotAStore;
    reason = std::move(why);
    return false;
  }

  bool Prepare(Statement& s, const char* sql) {
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.stmt, nullptr);
    return rc == SQLITE_OK || Fail(rc, sql);
  }

  // Runs `sql` and collects column `column` of every row as text.
  bool Query(const char* sql, std::vector<std::string>* rows, int column = 0) {
    Statement s;
    if (!Prepare(s, sql)) return false;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(s.stmt, column);
      if (rows) rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    return rc == SQLITE_DONE || Fail(rc, sql);
  }

  bool OpenFile(const fs::path& file);
  bool CheckShape();
  bool Prime();
  bool NameStore();
  bool Load(MemoryPreferenceStore& into);
  bool PrepareWrites();
};

bool SqlitePreferenceStore::Database::OpenFile(const fs::path& file) {
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Fail(rc, "open");
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && ::access(file.c_str(), R_OK) != 0 && errno == EACCES) {
      failure = Failure::NoRights;
      reason = "permission denied";
    }
    if (fs::is_directory(file, ec)) reason = file.string() + " is a folder, not a store file";
    return false;
  }
  sqlite3_extended_result_codes(db, 1);
  // A second copy of the game may be writing; wait for it rather than call the file broken.
  sqlite3_busy_timeout(db, kOpenWaitMs);
  return true;
}

// Reads only: a file that turns out not to be ours is set aside exactly as it was found.
bool SqlitePreferenceStore::Database::CheckShape() {
  std::vector<std::string> check;
  if (!Query("PRAGMA quick_check", &check)) return false;
  if (check.size() != 1 || check[0] != "ok") {
    // SQLite's own report runs to several lines of page numbers; the player needs one fact.
    return FailShape("the store is damaged: SQLite's integrity check found " +
                     (check.empty() ? std::string("no answer") : std::to_string(check.size()) + " problem(s)"));
  }
  std::vector<std::string> objects;
  if (!Query("SELECT type || ' ' || name FROM sqlite_master", &objects)) return false;
  if (objects.empty()) return true;
  hasTables = std::find(objects.begin(), objects.end(), "table prefs") != objects.end() &&
              std::find(objects.begin(), objects.end(), "table store_identity") != objects.end();

  std::vector<std::string> columns;
  // The pragma itself lists the columns in their order (its second column is the name):
  // asked through the table-valued function, SQLite makes a virtual table to run it.
  if (!Query("PRAGMA table_info(prefs)", &columns, 1)) return false;
  if (columns.empty()) return FailShape("an SQLite database without a prefs table");
  if (columns != kColumns) return FailShape("its prefs table has other columns");
  return true;
}

bool SqlitePreferenceStore::Database::Prime() {
  std::vector<std::string> mode;
  if (!Query("PRAGMA journal_mode=WAL", &mode)) return false;
  if (mode.empty() || mode[0] != "wal") {
    return Fail(SQLITE_CANTOPEN, "PRAGMA journal_mode=WAL gave " + (mode.empty() ? "" : mode[0]));
  }
  if (!Query("PRAGMA synchronous=FULL", nullptr)) return false;
  // A store that has both tables needs neither made: each statement is parsed afresh, and
  // every start would pay for two that do nothing.
  if (!hasTables && !(Query("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                            "NOT NULL, value) WITHOUT ROWID",
                            nullptr) &&
                      Query(kIdentityTable, nullptr)))
    return false;
  return NameStore();
}

// Gives a store without an identity one. Only reads when it has one: a write here would
// wait for every other copy's lock, and opening must not.
bool SqlitePreferenceStore::Database::NameStore() {
  std::vector<std::string> rows;
  if (!Query("SELECT id FROM store_identity", &rows)) return false;
  return !rows.empty() || Query("INSERT INTO store_identity VALUES (random(), 0)", nullptr);
}

bool SqlitePreferenceStore::Database::Load(MemoryPreferenceStore& into) {
  Statement s;
  if (!Prepare(s, "SELECT key, kind, value FROM prefs")) return false;
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s.stmt, 0)));
    switch (static_cast<Kind>(sqlite3_column_int(s.stmt, 1))) {
      case Kind::Int:
        into.SetInt(key, sqlite3_column_int(s.stmt, 2));
        break;
      case Kind::Float:
        // SQLite turns a bound NaN into NULL; it is the only float that reads back as NULL.
        into.SetFloat(key, sqlite3_column_type(s.stmt, 2) == SQLITE_NULL
                               ? std::numeric_limits<float>::quiet_NaN()
                               : static_cast<float>(sqlite3_column_double(s.stmt, 2)));
        break;
      case Kind::String: {
        const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 2));
        into.SetString(key, std::string_view(v ? v : "",
                                             static_cast<size_t>(sqlite3_column_bytes(s.stmt, 2))));
        break;
      }
      default:
        // A kind from a later version of the game, or a damaged row: reads as missing, and
        // is moved aside before anything can be written over it.
        foreign.emplace_back(key, sqlite3_column_int(s.stmt, 1));
        break;
    }
  }
  return rc == SQLITE_DONE || Fail(rc, "reading the stored values");
}

std::vector<std::pair<std::string, int>> SqlitePreferenceStore::Database::MoveForeignAside() {
  std::vector<std::pair<std::string, int>> moved;
  Statement copy, drop;
  if (!Prepare(copy, "INSERT OR REPLACE INTO prefs (key, kind, value) SELECT ?2, kind, value FROM prefs WHERE key = ?1") ||
      !Prepare(drop, "DELETE FROM prefs WHERE key = ?1"))
    return moved;
  for (const auto& [key, kind] : foreign) {
    if (key.ends_with(kUnreadableSuffix)) continue;  // already set aside once
    const std::string aside = key + std::string(kUnreadableSuffix);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) break;
    sqlite3_bind_text(copy.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(copy.stmt, 2, aside.data(), static_cast<int>(aside.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(drop.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(copy.stmt) == SQLITE_DONE && sqlite3_step(drop.stmt) == SQLITE_DONE;
    sqlite3_reset(copy.stmt);
    sqlite3_reset(drop.stmt);
    if (!ok || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      break;
    }
    moved.emplace_back(key, kind);
  }
  return moved;
}

bool SqlitePreferenceStore::Database::PrepareWrites() {
  return Prepare(save, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)") &&
         Prepare(erase, "DELETE FROM prefs WHERE key = ?1") && Prepare(eraseAll, "DELETE FROM prefs") &&
         Prepare(find, "SELECT kind, value FROM prefs WHERE key = ?1") &&
         Prepare(bump, "UPDATE store_identity SET writes = writes + 1");
}

namespace {

// Renames `file` to the first free `<file>.corrupt-<N>`, with its journal, and drops the
// shared-memory index: a stale journal left beside the path would be replayed into the fresh
// store.
std::optional<fs::path> SetAside(const fs::path& file, std::string& error) {
  std::error_code ec;
  for (int n = 1; n < 100000; ++n) {
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(n);
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    fs::rename(file, aside, ec);
    if (ec) {
      error = ec.message();
      return std::nullopt;
    }
    for (const char* journal : {"-wal", "-journal"}) {
      fs::path from = file, to = aside;
      from += journal;
      to += journal;
      if (fs::exists(from, ec)) fs::rename(from, to, ec);
    }
    fs::path shm = file;
    shm += "-shm";
    fs::remove(shm, ec);
    return aside;
  }
  error = "too many set-aside copies already";
  return std::nullopt;
}

}  // namespace

namespace {

// The store's identity row, as the store at `uri` reads it.
struct IdentityRead {
  bool opened = false;  // the file opened and its tables could be listed
  std::optional<int64_t> id;
};

IdentityRead ReadIdentity(const std::string& uri, int flags) {
  IdentityRead out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    out.opened = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr) == SQLITE_OK &&
                 sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    s = nullptr;
    if (out.opened && sqlite3_prepare_v2(db, "SELECT id FROM store_identity", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      out.id = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// A journal beside the store is replayed over it when the store opens, and SQLite cannot
// tell one the store left (a killed run, another copy still playing) from one copied in from
// another store (a backup restored file by file, a synced folder). Replayed first into a
// scratch copy, it shows whose it is: one that brings another store's identity, or wipes
// ours, is moved aside unused. Returns the line that says so, or "" when all is well or it
// cannot be told (a store that never closed has no identity in its file yet).
std::string GuardJournals(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path journal = file;
    journal += suffix;
    if (!fs::is_regular_file(journal, ec) || fs::file_size(journal, ec) == 0) continue;
    // immutable: the file as it stands, without any journal.
    const IdentityRead before = ReadIdentity("file:" + UriPath(file) + "?immutable=1", SQLITE_OPEN_READONLY);
    if (!before.id) return {};
    static int checks = 0;
    const fs::path scratch = fs::temp_directory_path(ec) / ("bv-journal-check-" + std::to_string(::getpid()) + "-" +
                                                             std::to_string(++checks));
    if (ec) return {};
    fs::path copy = scratch / "store.db", copyJournal = copy;
    copyJournal += suffix;
    // The store before its journal: a copy of the game checkpointing meanwhile then leaves a
    // journal no older than the store copied, never the other way round.
    bool copied = fs::create_directories(scratch, ec) && !ec;
    copied = copied && fs::copy_file(file, copy, ec) && !ec;
    copied = copied && fs::copy_file(journal, copyJournal, ec) && !ec;
    const IdentityRead after = copied ? ReadIdentity("file:" + UriPath(copy), SQLITE_OPEN_READWRITE) : IdentityRead{};
    fs::remove_all(scratch, ec);
    if (!after.opened || after.id == before.id) continue;
    fs::path aside;
    for (int n = 1; n < 100000; ++n) {
      aside = journal;
      aside += ".foreign-" + std::to_string(n);
      if (!fs::exists(fs::symlink_status(aside, ec))) break;
    }
    fs::rename(journal, aside, ec);
    if (ec) return {};
    fs::path shm = file;
    shm += "-shm";
    fs::remove(shm, ec);
    return "the journal " + journal.string() + " beside the store holds another store's changes (" +
           (after.id ? "another store's identity" : "its replay wipes this store's identity") + "); it was moved to " +
           aside.string() + " unused, and the store opens as it last was";
  }
  return {};
}

}  // namespace

// ---- SqlitePreferenceStore ----

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file, std::unique_ptr<Database> db)
    : file_(std::move(file)), db_(std::move(db)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (!db_ || pending_.empty()) return;
  sqlite3_busy_timeout(db_->db, kCloseWaitMs);
  Flush();
  if (!pending_.empty())
    LogEngine("prefs", "the store " + file_.string() + " stayed locked by another program; " +
                           std::to_string(pending_.size()) +
                           " change(s) of this run could not be saved (what it held before is kept)");
}

namespace {

constexpr const char* kMemoryOnly = "settings and progress are kept in memory for this run only";

// Why `file` cannot be a store before SQLite is asked: a path too long for it, or a link
// that leads nowhere. Empty when neither.
std::string PathProblem(const fs::path& file) {
  std::error_code ec;
  const std::string full = fs::absolute(file, ec).string();
  if (full.size() > kMaxStorePath)
    return "the path of the store " + Printable(full, 80) + " is too long (" + std::to_string(full.size()) +
           " characters; at most " + std::to_string(kMaxStorePath) + "): pass a shorter --data-dir; " + kMemoryOnly;
  if (!fs::is_symlink(fs::symlink_status(file, ec))) return {};
  (void)fs::status(file, ec);
  if (ec.value() == ELOOP)
    return "the store " + file.string() + " is a symbolic link that loops back on itself: remove the link or pass "
           "--data-dir; " + kMemoryOnly;
  if (ec) {
    const fs::path target = fs::read_symlink(file, ec);
    return "the store " + file.string() + " is a broken symbolic link (to " + target.string() +
           ", which does not exist): restore its target, remove the link, or pass --data-dir; " + kMemoryOnly;
  }
  return {};
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& file) {
  MemoryPreferenceStore values;
  std::unique_ptr<Database> db;
  std::string reason;
  std::vector<std::string> said;  // the lines of this open, for the player as well
  auto say = [&said](std::string line) { said.push_back(std::move(line)); };

  bool reported = false;  // a line already says why the store is in memory only
  bool noSpace = false;

  std::error_code ec;
  fs::path folder = file.parent_path();
  if (std::string bad = PathProblem(file); !bad.empty()) {
    say(std::move(bad));
    reported = true;
  } else if (!folder.empty() && (fs::create_directories(folder, ec), ec)) {
    reason = ec.message();
  } else {
    if (std::string foreign = GuardJournals(file); !foreign.empty()) say(std::move(foreign));
    db = Database::AttemptWaiting(file, values);
    reason = db->reason;
    if (db->failure == Failure::NotAStore) {
      std::string renameError;
      if (std::optional<fs::path> aside = SetAside(file, renameError)) {
        say("the store " + file.string() + " is unreadable or corrupt (" + reason + "); moved it to " +
            aside->string() + " and started a fresh store");
        db = Database::AttemptWaiting(file, values);
        reason = db->reason;
      } else {
        reason += "; it could not be moved aside: " + renameError;
      }
    }
    const bool cannotWrite = db->failure == Failure::CannotWrite || db->failure == Failure::NoSpace;
    noSpace = db->failure == Failure::NoSpace;
    reported = db->failure == Failure::NoRights || db->failure == Failure::Locked;
    if (db->failure == Failure::NoRights) {
      say("cannot read the store " + file.string() +
          " (permission denied); it was left as it is: give this user read and write access to it, or pass "
          "--data-dir; " + kMemoryOnly);
    } else if (db->failure == Failure::Locked) {
      say("the store " + file.string() + " stayed locked by another program for " +
          std::to_string(kOpenLockedMs / 1000) + " s (" + reason + "): close the other copy of the game and start "
          "again; " + kMemoryOnly);
    } else if (cannotWrite && fs::is_regular_file(file, ec)) {
      // A store we may read but not write still holds the player's progress: show it.
      std::unique_ptr<Database> reading = Database::AttemptReading(file, values);
      if (reading->failure == Failure::None) {
        db = std::move(reading);
        db->readOnly = true;
      }
    }
    if (db->failure == Failure::None && db->readOnly) {
      if (reason.empty()) reason = "the file is read-only";
      say("the store " + file.string() + " can be read but not written (" + reason +
          "): progress is shown, but what changes in this run will not be saved; " +
          (noSpace ? "free some space on its disk" : "make the file and its folder writable") + ", or pass --data-dir");
      reported = true;
      db.reset();
    } else if (db->failure == Failure::None) {
      for (const auto& [key, kind] : db->MoveForeignAside())
        say("the store " + file.string() + " held \"" + Printable(key, 60) +
            "\" as a kind of value this version cannot read (" + std::to_string(kind) + "); it was moved unchanged to \"" +
            Printable(key, 60) + std::string(kUnreadableSuffix) + "\" and the game goes on without it");
    } else {
      db.reset();
      values.DeleteAll();
    }
  }

  if (!db && !reported) {
    const std::string shown = folder.empty() ? std::string(".") : folder.string();
    say("cannot write the data folder " + shown + " (" + reason + "): " +
        (noSpace ? "free some space on its disk" : "check its permissions") + " or pass --data-dir; " + kMemoryOnly);
  }
  if (db) sqlite3_busy_timeout(db->db, kWriteWaitMs);
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, std::move(db)));
  store->values_ = std::move(values);
  for (size_t i = 0; i < said.size(); ++i) store->Warn("open " + std::to_string(i), said[i]);
  return store;
}

bool SqlitePreferenceStore::IsPersistent() const { return db_ != nullptr; }

int SqlitePreferenceStore::GetInt(std::string_view key) const { return values_.GetInt(key); }
float SqlitePreferenceStore::GetFloat(std::string_view key) const { return values_.GetFloat(key); }
std::string SqlitePreferenceStore::GetString(std::string_view key) const {
  return values_.GetString(key);
}
bool SqlitePreferenceStore::HasKey(std::string_view key) const { return values_.HasKey(key); }
std::vector<PreferenceStore::Entry> SqlitePreferenceStore::Entries() const {
  return values_.Entries();
}

namespace {

PreferenceStore::Entry EntryOf(std::string_view key, Kind kind) {
  PreferenceStore::Entry e;
  e.key = std::string(key);
  e.kind = kind;
  return e;
}

}  // namespace

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  values_.SetInt(key, value);
  Write w{Write::Op::Set, EntryOf(key, Kind::Int), {}};
  w.entry.i = value;
  Queue(std::move(w));
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  values_.SetFloat(key, value);
  Write w{Write::Op::Set, EntryOf(key, Kind::Float), {}};
  w.entry.f = value;
  Queue(std::move(w));
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  values_.SetString(key, value);
  Write w{Write::Op::Set, EntryOf(key, Kind::String), {}};
  w.entry.s = std::string(value);
  Queue(std::move(w));
}

void SqlitePreferenceStore::MergeStrings(std::span<const StringMergeWrite> writes) {
  if (writes.empty()) return;
  // Until the file answers, the merge with what this run last stored is the best guess.
  values_.MergeStrings(writes);
  Write w{Write::Op::Merge, EntryOf(writes.front().key, Kind::String), {}};
  w.merges.assign(writes.begin(), writes.end());
  Queue(std::move(w));
}

bool SqlitePreferenceStore::Write::Touches(std::string_view key) const {
  if (op != Op::Merge) return entry.key == key;
  return std::any_of(merges.begin(), merges.end(), [&](const StringMergeWrite& m) { return m.key == key; });
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  values_.DeleteKey(key);
  Queue({Write::Op::Delete, EntryOf(key, Kind::Int), {}});
}

void SqlitePreferenceStore::DeleteAll() {
  values_.DeleteAll();
  Queue({Write::Op::DeleteAll, EntryOf("(all keys)", Kind::Int), {}});
}

// A later write of every key an earlier one still waiting touches makes that one pointless,
// and erasing everything makes every earlier one pointless; what is left keeps its order.
void SqlitePreferenceStore::Queue(Write write) {
  if (!db_) return;
  if (write.op == Write::Op::DeleteAll) {
    pending_.clear();
  } else {
    std::erase_if(pending_, [&](const Write& w) {
      if (w.op == Write::Op::DeleteAll) return false;
      if (w.op != Write::Op::Merge) return write.Touches(w.entry.key);
      return std::all_of(w.merges.begin(), w.merges.end(), [&](const StringMergeWrite& m) { return write.Touches(m.key); });
    });
  }
  pending_.push_back(std::move(write));
  Flush();
}

void SqlitePreferenceStore::Flush() {
  while (!pending_.empty()) {
    const Write& w = pending_.front();
    int rc = Apply(w);
    if (IsLocked(rc)) {
      Warn("locked", "the store " + file_.string() + " is locked by another program (" + sqlite3_errmsg(db_->db) +
                         "); changes are kept and saved at a later save once it is free");
      return;
    }
    ReportWrite(rc, w.entry.key);
    pending_.erase(pending_.begin());
  }
}

namespace {

// Runs a cached statement once and makes it ready for the next use.
int StepOnce(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc;
}

void BindText(sqlite3_stmt* s, int column, std::string_view text) {
  sqlite3_bind_text(s, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// `stored` gets the string under `key`, if the key holds one; SQLITE_DONE when the read worked.
int ReadStoredString(sqlite3_stmt* find, std::string_view key, std::optional<std::string>& stored) {
  BindText(find, 1, key);
  int rc = sqlite3_step(find);
  if (rc == SQLITE_ROW && static_cast<Kind>(sqlite3_column_int(find, 0)) == Kind::String) {
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(find, 1));
    stored.emplace(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(find, 1)));
  }
  sqlite3_reset(find);
  sqlite3_clear_bindings(find);
  return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

int BindAndSave(sqlite3_stmt* s, const PreferenceStore::Entry& e) {
  BindText(s, 1, e.key);
  sqlite3_bind_int(s, 2, static_cast<int>(e.kind));
  switch (e.kind) {
    case Kind::Int: sqlite3_bind_int(s, 3, e.i); break;
    case Kind::Float: sqlite3_bind_double(s, 3, e.f); break;
    case Kind::String: BindText(s, 3, e.s); break;
  }
  return StepOnce(s);
}

}  // namespace

// SQLITE_DONE when the write reached the file.
int SqlitePreferenceStore::Apply(const Write& w) {
  // The reads and the writes share one write transaction, so no other copy can write between;
  // every write also counts itself in the store's identity row.
  int rc = sqlite3_exec(db_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  std::vector<Entry> merged;
  switch (w.op) {
    case Write::Op::Set: rc = BindAndSave(db_->save.stmt, w.entry); break;
    case Write::Op::Delete:
      BindText(db_->erase.stmt, 1, w.entry.key);
      rc = StepOnce(db_->erase.stmt);
      break;
    case Write::Op::DeleteAll: rc = StepOnce(db_->eraseAll.stmt); break;
    case Write::Op::Merge: rc = SQLITE_DONE; break;
  }
  for (const StringMergeWrite& m : w.merges) {
    if (rc != SQLITE_DONE) break;
    std::optional<std::string> stored;
    rc = ReadStoredString(db_->find.stmt, m.key, stored);
    if (rc == SQLITE_DONE) {
      Entry& e = merged.emplace_back(EntryOf(m.key, Kind::String));
      e.s = m.merge(stored ? &*stored : nullptr, m.value);
      rc = BindAndSave(db_->save.stmt, e);
    }
  }
  if (rc == SQLITE_DONE) rc = StepOnce(db_->bump.stmt);
  if (rc == SQLITE_DONE) rc = sqlite3_exec(db_->db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    sqlite3_exec(db_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }
  for (const Entry& e : merged) values_.SetString(e.key, e.s);
  return SQLITE_DONE;
}

// The value stays in memory either way, so the run goes on as if saved; only the first
// failure is reported, as a full disk would otherwise log on every write.
void SqlitePreferenceStore::ReportWrite(int sqliteResult, std::string_view key) {
  if (sqliteResult == SQLITE_DONE) return;
  const bool noSpace = IsOutOfSpace(sqliteResult, db_->db);
  Warn("write", "cannot save " + std::string(key) + " to " + file_.string() + " (" +
                    (noSpace ? kOutOfSpace : sqlite3_errstr(sqliteResult)) + "): the change is kept for this run only" +
                    (noSpace ? "; free some space on its disk" : "") + "; later failures are not reported");
}

void SqlitePreferenceStore::Warn(std::string_view cause, const std::string& sentence) {
  if (std::find(warnedCauses_.begin(), warnedCauses_.end(), cause) != warnedCauses_.end()) return;
  warnedCauses_.emplace_back(cause);
  LogEngine("prefs", sentence);
  warnings_.push_back(sentence);
}

std::vector<std::string> SqlitePreferenceStore::TakeWarnings() { return std::exchange(warnings_, {}); }

}  // namespace bv
