#pragma once
// `launcher-pack preview DIR -o OUT_DIR [--size WxH]`: login.png,
// game-normal.png and game-maximized.png of a skin folder, drawn without
// Windows, and the layout problems they show (the same ones `check` warns
// about).

#include <string>
#include <vector>

#include "commands.h"
#include "game/game_geometry.h"

// Pictures are capped at this size in either direction: a skin may ask
// for any window size, and the tool must not try to allocate gigabytes.
constexpr int kMaxPictureSide = 4096;

// "WIDTHxHEIGHT", each 1 to kMaxPictureSide.
bool ParsePictureSize(const std::string& text, Size& size);

struct PreviewOptions {
  std::string skinDir;
  std::string outDir;
  Size workArea;  // the desktop work area that the maximized game window covers
  // Font files for the skin's texts, tried in order (the CLI gives the
  // system's Chinese fonts); with none that loads, the built-in stand-ins.
  std::vector<std::string> fontFiles;
};

int RunPreviewCommand(const PreviewOptions& options, CommandOutput& output);

// args[0] is "preview".
int RunPreviewCli(const std::vector<std::string>& args, CommandOutput& output);
