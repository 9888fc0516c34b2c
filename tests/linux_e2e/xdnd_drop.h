// A drag source for the Linux end-to-end tests: drops a text/uri-list (what
// a file manager offers for files) on a window through the XDND protocol,
// as a desktop's file manager would, since xdotool cannot drag files.
#pragma once

#include <string>

struct DropOutcome {
  bool statusSeen = false;  // the target answered a position
  bool accepted = false;    // ...and said it would take the drop
  bool finished = false;    // the target said it was done with the drop
  bool succeeded = false;   // ...and that it took it
  bool dataAsked = false;   // the target read the uri-list
};

// Offers `uriList` over the top-level `window` at root position (x, y),
// drops it whatever the target answers, and serves the target's requests
// for the data until it says it is done (or the wait limit passes). False
// when no X connection or no answer came.
bool DropUriList(unsigned long window, int x, int y, const std::string& uriList, DropOutcome* outcome);
