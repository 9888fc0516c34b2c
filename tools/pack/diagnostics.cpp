/*
 * Collects findings in a report that counts them by severity as they are added, so the summary
 * reads counters instead of walking the list, and sorting leaves the counts untouched.
 */
#include "diagnostics.h"

#include <algorithm>

#include "console_text.h"

namespace {

const char* SeverityName(Severity s) {
  switch (s) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Note:
      return "note";
  }
  return "error";
}

std::string Counted(int n, const char* noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

}  // namespace

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string s = d.file;
  if (d.line > 0) s += ":" + std::to_string(d.line);
  s += ": ";
  s += SeverityName(d.severity);
  s += ": ";
  s += d.message;
  // File names come from the skin folder, which may be someone else's.
  return TerminalSafe(s);
}

void CheckReport::Add(Severity severity, const std::string& file, int line, const std::string& message) {
  diagnostics.push_back({severity, file, line, message});
  if (severity == Severity::Error)
    ++errors;
  else if (severity == Severity::Warning)
    ++warnings;
  else
    ++notes;
}

void CheckReport::AddRefusal(const std::string& file, const std::string& message) {
  Add(Severity::Error, file, 0, message);
  // Add has already counted it in errors, so one refusal raises both counters.
  ++refusals;
}

void CheckReport::Sort(const std::string& firstFile) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [&firstFile](const Diagnostic& a, const Diagnostic& b) {
                     const bool aFirst = a.file == firstFile, bFirst = b.file == firstFile;
                     if (aFirst != bFirst) return aFirst;
                     if (a.file != b.file) return a.file < b.file;
                     return a.line < b.line;
                   });
}

std::string CheckReport::Summary() const {
  // Notes are left out: one error and three notes give "1 error, 0 warnings".
  return Counted(errors, "error") + ", " + Counted(warnings, "warning");
}
