#pragma once
// Reading a small file whole: scripts, catalogues, settings, level sources.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace bv {

// The file's bytes as they stand; nullopt when it cannot be read, with `why` (when given)
// saying so in a few words: the system's reason, "it is a folder", "it is a device or pipe,
// not a file", or "it is larger than N KiB". Only regular files are read, never more than
// `maxBytes`: a device or a pipe may block or never end. Callers word the failure
// themselves, since only they know what the file was for.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, size_t maxBytes,
                                        std::string* why = nullptr);

}  // namespace bv
