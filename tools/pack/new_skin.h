#pragma once
// `launcher-pack new DIR [--size WxH]`: a minimal skin that `check` passes
// and `preview` shows, as a start for a new one: cg.txt (GBK, every section
// commented) with a login window of a page area, a link button, minimise and
// close; a game window with its frame and four title-bar buttons; and plain
// placeholder pictures of the sizes the configuration names.

#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "game/game_geometry.h"

struct SkinFile {
  std::string name;  // relative to the skin folder
  std::vector<uint8_t> bytes;
};

constexpr Size kNewSkinDefaultSize{640, 400};
// Room for the controls (the page area, a button below it, two at the top).
constexpr Size kNewSkinMinimumSize{240, 160};

// The files of a new skin whose login picture is `login` (within the limits
// above and kMaxPictureSide). False only when a picture cannot be encoded.
bool MakeNewSkin(Size login, std::vector<SkinFile>& files);

// args[0] is "new".
int RunNewCli(const std::vector<std::string>& args, CommandOutput& output);
