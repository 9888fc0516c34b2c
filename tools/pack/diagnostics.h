#pragma once
// Findings of `check`, formatted the way compilers print theirs
// ("path:line: error: text"), so editors can jump to them.

#include <string>
#include <vector>

enum class Severity { Error, Warning, Note };

struct Diagnostic {
  Severity severity = Severity::Error;
  std::string file;  // as shown to the operator
  int line = 0;      // 0: the finding is about the whole file
  std::string message;
};

std::string FormatDiagnostic(const Diagnostic& d);

struct CheckReport {
  std::vector<Diagnostic> diagnostics;
  int errors = 0;
  int warnings = 0;
  int notes = 0;
  int refusals = 0;  // errors that pack --force does not override

  void Add(Severity severity, const std::string& file, int line, const std::string& message);
  // An error about something pack never puts into an archive (a link, a
  // private key), --force or not.
  void AddRefusal(const std::string& file, const std::string& message);
  // Groups findings by file (firstFile's first, the rest by name), then by
  // line, keeping the order of findings on the same line.
  void Sort(const std::string& firstFile);
  bool HasErrors() const { return errors > 0; }
  // "N errors, M warnings" with the right plurals.
  std::string Summary() const;
};
