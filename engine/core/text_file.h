#pragma once
// Reading a small file whole: scripts, catalogues, level sources.
#include <filesystem>
#include <optional>
#include <string>

namespace bv {

// The file's bytes as they stand; nullopt when it cannot be opened. Callers word the
// failure themselves, since only they know what the file was for.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);

}  // namespace bv
