#pragma once
// The desktop's own small settings file in the data folder, beside the progress store and
// apart from it: one `key = value` a line, `#` for comments, kept in the order written so a
// person can edit it. Unknown keys and comments survive a save.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bv {

class SettingsFile {
 public:
  // A missing file reads as empty and is written fresh at the next save. One that is there
  // but cannot be read (too large, a folder, a pipe, no rights) reads as empty too, and is
  // then never replaced: what the player keeps in it is not ours to overwrite.
  static SettingsFile Load(const std::filesystem::path& file);

  std::optional<std::string> Get(const std::string& key) const;
  std::optional<long> GetInt(const std::string& key) const;
  std::optional<float> GetFloat(const std::string& key) const;
  void Set(const std::string& key, const std::string& value);

  // Writes the file through a temporary beside it, so a crash leaves the old one whole.
  // A file that could not be read at load is left as it is (true: nothing failed now; its
  // load already said the settings are not kept).
  bool Save(std::string* error = nullptr) const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  struct Line {
    std::string key;  // empty: a comment or blank line kept as `raw`
    std::string value, raw;
  };
  std::filesystem::path path_;
  std::vector<Line> lines_;
  bool leaveAlone_ = false;
};

}  // namespace bv
