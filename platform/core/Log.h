#pragma once
// The debug log: information and error lines in plain text. Headless runs echo every line to
// standard output, level first; tests read the lines back.
#include <string>
#include <string_view>
#include <vector>

namespace cd {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

namespace Log {

void Info(std::string_view text);
void Error(std::string_view text);

/// Lines written since the start of the process or the last Clear(). Valid until the next write.
/// Only the newest 100,000 lines are kept, so a long soak cannot grow memory without bound.
const std::vector<LogLine>& Lines();
void Clear();

/// True if some kept line has this level and exactly this text.
bool Has(LogLevel level, std::string_view text);
/// Number of kept lines of this level that contain `part`.
int Count(LogLevel level, std::string_view part);

/// Echo every new line to standard output as "info <text>" or "error <text>". Off by default.
void SetEcho(bool on);

/// While set, the lines this thread writes are kept in `into` instead of the log (nullptr ends
/// it): a loading thread holds its lines so, and the game's thread writes them out with
/// WriteHeld when it takes the work over, in their order and at the moment the work is used.
void HoldOnThisThread(std::vector<LogLine>* into);
void WriteHeld(const std::vector<LogLine>& lines);

}  // namespace Log
}  // namespace cd
