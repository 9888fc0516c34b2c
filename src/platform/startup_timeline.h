// A timeline of start-up, for finding where its time goes. When the
// environment variable LAUNCHER_TIMELINE names a file, each MarkStartup
// appends a line "<milliseconds since the process was created> <step>" to
// it; otherwise (the shipped default) a mark costs one test of a flag read
// once. Nothing else reads or writes anything for it.
#pragma once

void MarkStartup(const char* step);
