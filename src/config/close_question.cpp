/*
 * Pairs the configured closing text with ProgramName's result as its caption.
 */
#include "config/close_question.h"

#include "config/launcher_config.h"

QuestionText CloseQuestion(const GlobalSettings& settings, const std::string& exePath) {
  return {settings.closeMsg, ProgramName(settings.initname, exePath)};
}
