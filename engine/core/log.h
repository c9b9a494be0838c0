#pragma once
// Two logs: the console, which the game writes its fixed lines to (and which tests and
// snapshots read back), and engine diagnostics, one tagged line each on stderr.
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// The game's console: printed on stdout and kept in memory, in order.
void LogConsole(std::string_view line);
const std::vector<std::string>& ConsoleLines();
void ClearConsole();

// An engine message for the person running the game: "[tag] message" on stderr.
// Also kept, so tests can check that a failure was reported.
void LogEngine(std::string_view tag, std::string_view message);
const std::vector<std::string>& EngineLines();
void ClearEngineLines();

// Outside text (a file name, a word of a script, an address) as it can be shown inside one
// line: unprintable bytes as \xHH, and anything past `shown` bytes cut to "...".
std::string Printable(std::string_view text, size_t shown = 200);

// Turns the stdout/stderr echo off (the lines are still kept); for quiet test runs.
void SetLogEcho(bool on);

}  // namespace bv
