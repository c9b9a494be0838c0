/*
 * Keeps the settings file as a list of lines, so that a save gives back comments and unknown keys
 * in their old order. Load sorts each line into a key with its value or into raw text, the getters
 * and Set work on that list in memory, and Save writes it all out. The numeric getters build on
 * Get and return nothing unless the whole value is a number, so a caller can fall back on its own
 * default.
 */
#include "engine/app/settings_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace bv {
namespace {
// Carriage returns are stripped too, so a file with Windows line ends gives the same keys and
// values.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  // A string of blanks has to leave here, since substr from npos would throw.
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}
constexpr size_t kMaxBytes = 64 * 1024;  // a few lines; anything larger is not ours
}  // namespace

SettingsFile SettingsFile::Load(const std::filesystem::path& file) {
  SettingsFile f;
  f.path_ = file;
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone counts as present and
  // goes on to the read below.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return f;
  std::string why;
  std::optional<std::string> text = ReadTextFile(file, kMaxBytes, &why);
  if (!text) {
    LogEngine("settings", file.string() + " cannot be read (" + why +
                              "); the window starts from its defaults and the file is left as it is, so its "
                              "place is not kept: move the file away to have it written fresh");
    f.leaveAlone_ = true;
    return f;
  }
  std::istringstream in(*text);
  for (std::string raw; std::getline(in, raw);) {
    const std::string t = Trim(raw);
    const size_t eq = t.find('=');
    // Only the first '=' splits, so "a = b=c" gives the key "a" and the value "b=c". A line such
    // as "= 5" is kept raw, because an empty key is what marks a raw line.
    if (t.empty() || t[0] == '#' || eq == std::string::npos || Trim(t.substr(0, eq)).empty())
      f.lines_.push_back({"", "", raw});
    else
      f.lines_.push_back({Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)), ""});
  }
  return f;
}

std::optional<std::string> SettingsFile::Get(const std::string& key) const {
  // The last line of a key wins, as a person appending a line would expect.
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->key == key) return it->value;
  return std::nullopt;
}

std::optional<long> SettingsFile::GetInt(const std::string& key) const {
  const auto v = Get(key);
  long out = 0;
  if (!v) return std::nullopt;
  auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
  // from_chars reads "12px" as 12 and stops there, so the pointer test is what refuses it.
  if (ec != std::errc() || p != v->data() + v->size()) return std::nullopt;
  return out;
}

std::optional<float> SettingsFile::GetFloat(const std::string& key) const {
  const auto v = Get(key);
  if (!v || v->empty()) return std::nullopt;
  char* end = nullptr;
  const float out = std::strtof(v->c_str(), &end);
  if (end != v->c_str() + v->size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

// Searches from the back as Get does, so with a repeated key the line that Get reads is the one
// changed. A new key goes at the end.
void SettingsFile::Set(const std::string& key, const std::string& value) {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->key == key) {
      it->value = value;
      return;
    }
  lines_.push_back({key, value, ""});
}

bool SettingsFile::Save(std::string* error) const {
  if (leaveAlone_) return true;
  const std::filesystem::path tmp = path_.string() + ".tmp";
  {
    // The inner scope closes the stream before the rename, which some systems refuse for an open
    // file.
    std::ofstream out(tmp, std::ios::trunc);
    // Lines with a key are written in one form, so "a=1" comes back as "a = 1"; raw lines keep
    // their text.
    for (const Line& l : lines_) out << (l.key.empty() ? l.raw : l.key + " = " + l.value) << '\n';
    if (!out.flush()) {
      if (error) *error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path_, ec);
  if (ec && error) *error = "cannot replace " + path_.string() + ": " + ec.message();
  return !ec;
}

}  // namespace bv
