// The update log: one line per update check, appended to a small file in the
// player's own data folder, so that an operator asking "why do my players get
// no update" can have them send it. The clients show the player nothing of a
// check; this file is the whole of what they keep of it.
//
//   Windows: %LOCALAPPDATA%\launcher\<executable name without .exe>\update.log
//   Linux:   $XDG_STATE_HOME/launcher/<executable name>/update.log
//            ($XDG_STATE_HOME defaults to ~/.local/state)
//
// Each line is "<UTC time> <what the check decided and why>" (UpdateReportText).
// The file never grows past kUpdateLogMaxBytes: before a line would take it
// over, the oldest lines go. Writing it is best effort: a folder or file that
// cannot be made or written changes nothing else the client does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kUpdateLogMaxBytes = 16 * 1024;
// A line's text is cut to this many bytes (a version file's line or an
// error of the system's could be long).
constexpr size_t kUpdateLogLineTextBytes = 512;

// A moment in UTC, as each system's clock gives it (GetSystemTime,
// gmtime_r).
struct LogTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// "2027-01-02T12:41:06Z " + text + "\n". Control bytes in text (a server's
// bytes may hold any) become '?'.
std::string UpdateLogLine(const LogTime& time, std::string_view text);

// The file's new content: existing with line appended, when that stays within
// maxBytes; else the newest whole lines of existing that leave room for line
// within half of maxBytes, then line (so that trimming happens once in many
// checks, not at each). A partial first line (a file cut elsewhere) is dropped.
std::string AppendToBoundedLog(std::string_view existing, std::string_view line,
                               size_t maxBytes = kUpdateLogMaxBytes);

// base + sep + "launcher" + sep + name + sep + "update.log"; the two folders
// in between are made by the writer when missing.
std::string UpdateLogPath(const std::string& base, const std::string& name, char sep);

// Appends one line for text to this client's log (update_log_win.cpp,
// update_log_webkit.cpp). Never fails the caller: false only tells that nothing
// was written.
bool AppendUpdateLog(std::string_view text);
