// A drag source for the Linux end-to-end tests: drops data of one type on a
// window through the XDND protocol, as another program would (a file
// manager offers files as text/uri-list), since xdotool cannot drag.
#pragma once

#include <string>

struct DropOutcome {
  bool statusSeen = false;  // the target answered a position
  bool accepted = false;    // ...and said it would take the drop
  bool finished = false;    // the target said it was done with the drop
  bool succeeded = false;   // ...and that it took it
  bool dataAsked = false;   // the target read the data
};

// Offers `data` as `type` over the top-level `window` at root position
// (x, y), drops it whatever the target answers, and serves the target's
// requests for the data until it says it is done (or the wait limit
// passes). False when no X connection or no answer came.
bool DropData(unsigned long window, int x, int y, const std::string& type, const std::string& data,
              DropOutcome* outcome);
