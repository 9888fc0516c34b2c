#pragma once
// `deb`: a Debian package of a branded Linux launcher, for players who
// install programs with apt. The package declares what the launcher needs
// from the system (its Depends), recommends the GStreamer plugins that play
// the media games use, and carries a desktop entry, the icon and the
// copyright file. It is written by the tool itself (deb_archive.h), so the
// Windows tool makes the same package.
//
// The launcher it carries lies in /usr/games with no write permission for
// anyone: a launcher whose own file it may not write does not update itself
// (update_checker_webkit.cpp); updates reach these players as a new package.

#include <string>
#include <vector>

#include "commands.h"

struct DebOptions {
  std::string exePath;        // the branded Linux launcher (pack's output)
  std::string package;        // Debian package name, also the command's name
  std::string maintainer;     // "Name <address>"
  std::string version;        // empty: cg.txt's version
  std::string iconPath;       // empty: icon.png of the skin, if it has one
  std::string copyrightPath;  // empty: a notice naming the maintainer
  std::string outPath;
};

int RunDebCommand(const DebOptions& options, CommandOutput& output);
int RunDebCli(const std::vector<std::string>& args, CommandOutput& output);

// What the Linux launcher needs from Debian 12 and later, by package, as
// ldd and dpkg -S name them for the launcher and the web half it carries:
// the Depends field of every package `deb` writes.
std::string LauncherDepends();
// GStreamer plugins for AAC, MP3 and H.264, which WebKit plays through.
std::string LauncherRecommends();
