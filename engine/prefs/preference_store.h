#pragma once
// The preference store: small int, float and string values by key that outlive the process
// (progress, settings). Not thread-safe: the game reads and writes it from the main thread.
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bv {

// Reading a missing key, or a key last set with another type, gives 0, 0.0f or "": the game
// treats "never saved" and "saved as something else" alike. A Set replaces both the value and
// the type of its key.
class PreferenceStore {
 public:
  struct Entry {
    enum class Kind { Int, Float, String };
    std::string key;
    Kind kind = Kind::Int;
    // Only the field of `kind` holds the value; the other two stay 0 / 0.0f / "".
    int i = 0;
    float f = 0.0f;
    std::string s;

    bool operator==(const Entry&) const = default;
  };

  virtual ~PreferenceStore() = default;

  // Where a value that cannot be read is kept, beside its key, so that writing the key
  // afresh does not lose it ("StageData" -> "StageData.unreadable").
  static constexpr std::string_view kUnreadableSuffix = ".unreadable";

  virtual int GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;

  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // Gives what is stored under `key` now (nullptr when the key is absent or holds another
  // type) and this run's `value`; returns the text to store. A plain function, so that a
  // write put off by a lock can run it again on what the file holds by then.
  using StringMerge = std::string (*)(const std::string* stored, std::string_view value);
  struct StringMergeWrite {
    std::string key;
    std::string value;
    StringMerge merge = nullptr;
  };
  // Stores `merge(stored, value)`, reading `stored` in the same write: another copy of the
  // game on the same data folder may have changed the key since this one loaded it.
  void MergeString(std::string_view key, std::string_view value, StringMerge merge) {
    const StringMergeWrite write{std::string(key), std::string(value), merge};
    MergeStrings({&write, 1});
  }
  // Every merge of `writes` in one write: records that belong together (progress and the
  // bests it earned) reach the file together or not at all.
  virtual void MergeStrings(std::span<const StringMergeWrite> writes) = 0;

  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Every key with its value, sorted by key: a snapshot for tests and state dumps.
  virtual std::vector<Entry> Entries() const = 0;

  // Sentences for the player about the store (progress not being kept, a file set aside),
  // each once per cause and run, oldest first; taking them empties the list. They are also
  // on stderr, which a player who started the game from a desktop entry or a page never sees.
  virtual std::vector<std::string> TakeWarnings() { return {}; }
};

// Kept in memory only: for tests, and what the SQLite store falls back to.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  int GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;

  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  using PreferenceStore::MergeString;
  void MergeStrings(std::span<const StringMergeWrite> writes) override;

  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

  std::vector<Entry> Entries() const override;

 private:
  using Value = std::variant<int, float, std::string>;
  template <typename T>
  T Read(std::string_view key) const;
  void Write(std::string_view key, Value value);

  std::map<std::string, Value, std::less<>> values_;
};

// A store file in SQLite. Every Set and Delete is its own committed transaction (WAL journal,
// synchronous FULL), so a process killed at any moment loses no write that has returned.
// Reads are served from a copy in memory loaded at Open, so they never touch the disk and
// never fail; the file is written through on every change.
//
// A write waits only a few milliseconds for a lock held by another process (another copy of
// the game, a backup tool), so a save never stalls a frame. A write that finds the file
// locked is kept, reported once, and tried again, in order with later writes, at every
// following write and when the store closes.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Opens `file`, creating it and its parent folders as needed. Never fails:
  // - a file that is not a store (not SQLite, truncated, corrupt, other tables) is renamed to
  //   `<file>.corrupt-<N>` (first free N from 1) and a fresh store started, with one
  //   "[prefs]" line naming both paths;
  // - a store that can be read but not written (read-only file or folder) is read, and one
  //   "[prefs]" line says that this run's changes will not be saved;
  // - a store file this user may not read is left as it is, with one "[prefs]" line;
  // - a row whose kind this version cannot read is moved unchanged to "<key>.unreadable";
  // - a file another copy of the game holds locked is waited for, as a write would be;
  // - when no store can be written there at all, one "[prefs]" line says why and what to do.
  // In the last three cases the returned store keeps its changes in memory only
  // (IsPersistent() is false).
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  // False when writes go to memory only. Stays true after a single failed write (disk full):
  // that write is kept in memory and reported once.
  bool IsPersistent() const;
  const std::filesystem::path& File() const { return file_; }

  int GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;

  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  using PreferenceStore::MergeString;
  void MergeStrings(std::span<const StringMergeWrite> writes) override;

  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

  std::vector<Entry> Entries() const override;
  std::vector<std::string> TakeWarnings() override;

  // Writes that a lock has put off so far, oldest first (0 when the file is up to date).
  size_t PendingWrites() const { return pending_.size(); }

 private:
  struct Database;
  // One change to the file, as Set, Merge, DeleteKey and DeleteAll ask for it.
  struct Write {
    enum class Op { Set, Merge, Delete, DeleteAll };
    Op op = Op::Set;
    Entry entry;  // the key, and for Set the kind and value
    std::vector<StringMergeWrite> merges;  // for Merge
    bool Touches(std::string_view key) const;
  };
  SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<Database> db);
  void Queue(Write write);
  // Tries the pending writes in order; stops at the first one that finds the file locked.
  void Flush();
  int Apply(const Write& write);
  void ReportWrite(int sqliteResult, std::string_view what);
  // Logs `sentence` and keeps it for TakeWarnings, once per `cause`.
  void Warn(std::string_view cause, const std::string& sentence);

  std::filesystem::path file_;
  std::unique_ptr<Database> db_;  // null when in memory only
  MemoryPreferenceStore values_;
  std::vector<Write> pending_;
  std::vector<std::string> warnings_;
  std::vector<std::string> warnedCauses_;
};

// Where the game keeps its data: $XDG_DATA_HOME/brickvolley, else
// $HOME/.local/share/brickvolley, else ./brickvolley-data. The command line's --data-dir
// overrides it; that is the caller's business.
std::filesystem::path DefaultDataFolder();

}  // namespace bv
