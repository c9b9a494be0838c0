#include "engine/core/text_file.h"

#include <fstream>
#include <system_error>

namespace bv {

namespace fs = std::filesystem;

std::optional<std::string> ReadTextFile(const fs::path& file, size_t maxBytes, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  std::error_code ec;
  // Follows links: a link to a device is a device. Asked before opening, as opening a pipe
  // waits for a writer.
  const fs::file_status st = fs::status(file, ec);
  if (ec) return fail(ec.message());
  if (fs::is_directory(st)) return fail("it is a folder");
  if (!fs::is_regular_file(st)) return fail("it is a device or pipe, not a file");
  const std::string tooLarge = "it is larger than " + std::to_string(maxBytes / 1024) + " KiB";
  const uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > maxBytes) return fail(tooLarge);

  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("it cannot be opened");
  // The size may have changed since it was asked, so the read itself is bounded too.
  std::string text(ec ? 0 : static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    if (text.size() + static_cast<size_t>(in.gcount()) > maxBytes) return fail(tooLarge);
    text.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return fail("reading it failed");
  return text;
}

}  // namespace bv
