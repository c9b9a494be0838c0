#pragma once
// The preference store: small int, float and string values by key that outlive the process
// (progress, settings). Not thread-safe: the game reads and writes it from the main thread.
#include <filesystem>
#include <map>
#include <memory>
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

  virtual int GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;

  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Every key with its value, sorted by key: a snapshot for tests and state dumps.
  virtual std::vector<Entry> Entries() const = 0;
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
class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Opens `file`, creating it and its parent folders as needed. Never fails:
  // - a file that is not a store (not SQLite, truncated, corrupt, other tables) is renamed to
  //   `<file>.corrupt-<N>` (first free N from 1) and a fresh store started, with one
  //   "[prefs]" line naming both paths;
  // - when no store can be written there at all, one "[prefs]" line says what to do and the
  //   returned store keeps its values in memory only (IsPersistent() is false).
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

  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

  std::vector<Entry> Entries() const override;

 private:
  struct Database;
  SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<Database> db);
  template <typename Bind>
  void Save(std::string_view key, Entry::Kind kind, Bind bindValue);
  void ReportWrite(int sqliteResult, std::string_view what);

  std::filesystem::path file_;
  std::unique_ptr<Database> db_;  // null when in memory only
  MemoryPreferenceStore values_;
  bool writeFailureReported_ = false;
};

// Where the game keeps its data: $XDG_DATA_HOME/brickvolley, else
// $HOME/.local/share/brickvolley, else ./brickvolley-data. The command line's --data-dir
// overrides it; that is the caller's business.
std::filesystem::path DefaultDataFolder();

}  // namespace bv
