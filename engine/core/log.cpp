/*
 * Keeps console lines and engine messages in two separate lists that grow until cleared, and
 * echoes each new line to stdout or stderr while the one shared flag is on.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace bv {
namespace {
std::vector<std::string> g_console;
std::vector<std::string> g_engine;
bool g_echo = true;
}  // namespace

void LogConsole(std::string_view line) {
  g_console.emplace_back(line);
  // A string_view need not end in a null, so the length bounds the print.
  if (g_echo) std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
}

const std::vector<std::string>& ConsoleLines() { return g_console; }
void ClearConsole() { g_console.clear(); }

void LogEngine(std::string_view tag, std::string_view message) {
  std::string line = "[" + std::string(tag) + "] " + std::string(message);
  if (g_echo) std::fprintf(stderr, "%s\n", line.c_str());
  g_engine.push_back(std::move(line));
}

std::string Printable(std::string_view text, size_t shown) {
  std::string out;
  // Unsigned, so that byte 0xe9 becomes \xe9 rather than a sign-extended negative number.
  for (unsigned char c : text.substr(0, shown)) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (text.size() > shown) out += "...";
  return out;
}

const std::vector<std::string>& EngineLines() { return g_engine; }
void ClearEngineLines() { g_engine.clear(); }
void SetLogEcho(bool on) { g_echo = on; }

}  // namespace bv
