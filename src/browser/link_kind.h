// What a page's navigation to an address may do: load in the page, or be
// handed to the desktop's handler of its scheme, or nothing at all.
//
// The browser engine of the Linux client loads what it can and shows an error
// page for the rest: a link to mailto: or to a chat program's scheme replaced
// the game with "The URL can't be shown". The web views therefore ask this
// rule first. Pages use a few schemes of their own inside frames (about:blank
// and about:srcdoc for empty and inline frames, data: and blob: for content
// they make themselves): those stay with the engine.
#pragma once

#include <string_view>

enum class LinkKind {
  Web,       // http or https: the engine loads it
  InPage,    // about:blank, about:srcdoc, data:, blob:, javascript: (the engine's own)
  External,  // any other well-formed scheme: for the desktop, after a click only
  Refused,   // local files, the engine's internal pages, anything unreadable
};

// url as the engine reports it (scheme in any letter case). A scheme is a
// letter, then letters, digits, '+', '-' or '.', up to the first ':'; an
// address with no scheme is Refused, and so is an external one with a blank
// or control byte anywhere (the desktop might read it differently from us). Refused schemes:
// file (the desktop would open the player's files), about pages other than
// blank and srcdoc, and the engines' internal schemes (WebKit's webkit,
// resource, view-source, inspector; the system control's res: error pages,
// mk:, ms-its: and its: help-file pages and vbscript:, which the shell would
// otherwise be asked to open).
LinkKind ClassifyLink(std::string_view url);
