// What a page in the system's browser control may open beyond itself, by
// the same rule as the Linux client (link_kind.h): the player's own clicks
// hand web addresses of new windows to the desktop's browser and other
// schemes (mailto:, chat programs') to the shell; a page on its own opens
// nothing, and no navigation ever replaces the game with a page the control
// cannot show.
#pragma once

#include <string>

// BeforeNavigate2 of the top document or of a frame: true lets the control
// load url (web pages and its in-page schemes). Any other scheme is
// cancelled: an External one (ClassifyLink) goes to the shell when
// userInput (the navigation arrived while the player's key or click in the
// page was being handled), Refused ones go nowhere.
bool PageMayLoad(const std::wstring& url, bool userInput);

// NewWindow3: the window is never the control's. A web address the player
// asked for (userInitiated: the engine's NWMF_USERINITIATED) goes to the
// desktop's browser; anything else opens nothing.
void OpenNewWindow(const std::wstring& url, bool userInitiated);
