#pragma once
// The rules under `release` that need no files: the code-signing command's
// arguments and the version texts a release reads and writes.

#include <string>
#include <vector>

// The code-signing command for one build: {file} and {out} replaced by
// buildPath and signedCopyPath, or buildPath appended when it names
// neither. writesCopy: it names {out}, so the signed build is that copy.
std::vector<std::string> CodeSignArguments(const std::vector<std::string>& command,
                                           const std::string& buildPath, const std::string& signedCopyPath,
                                           bool& writesCopy);
// The arguments of a --code-sign-file text.
std::vector<std::string> ReadCodeSignLines(const std::string& text);
// "major.minor" in digits at the start of line (a version file's first
// line may go on; the client reads the first two numbers).
bool StartsWithVersion(const std::string& line);
// Whether text is exactly "major.minor" in digits, as the skin's version
// must be: the release writes it into the version file as it is.
bool IsPlainVersion(const std::string& text);
