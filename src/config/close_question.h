// The question both windows ask before the player leaves them.
#pragma once

#include <string>

struct GlobalSettings;

// Texts as the configuration holds them (GBK).
struct QuestionText {
  std::string text;
  std::string caption;
};

// closeMsg under the program's name: initname, or without one the
// executable's name without its extension.
QuestionText CloseQuestion(const GlobalSettings& settings, const std::string& exePath);
