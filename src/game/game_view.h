// What the game window's controller (game_controller.h) asks of a toolkit's
// window: CGameDialog (Win32) and GameWindowGtk (GTK) implement it, a fake
// implements it in the controller's tests. Every call is on the window's
// thread; texts are GbkText (the view converts them at one place of its own).
//
// The view keeps the toolkit's mechanics: the frame's mouse behaviour and
// the three window states (game_frame.h, game_states.h), painting from the
// paint plan, the children's places (ComputeLayout). The controller decides
// when each runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/page_host.h"
#include "browser/text_kinds.h"
#include "game/game_commands.h"
#include "game/game_geometry.h"
#include "game/game_types.h"

using FramePieces = std::array<FramePiece, kFramePieceCount>;

// One title-bar button to create, with everything the view needs for it.
struct GameButtonPlan {
  size_t entryIndex = 0;  // its GameButtonEntry, for the layout
  int32_t type = 0;
  int32_t controlId = 0;  // ButtonControlId(type)
  GameAction action = GameAction::None;
  GbkText caption;
  GbkText hint;  // empty: none
  GbkText link;  // types 1 and 12: the link the button opens itself; else empty
  SkinColour captionColour;
  ButtonSprites sprites;
};

class GameView {
 public:
  // ---- Building, in the order GameController::Build calls these.
  // Icon, title font; covers the work area (its smallest size the
  // configured one, never more than the work area); the window text.
  virtual void CoverWorkArea(const GbkText& windowText) = 0;
  // Loads config/style.png and cuts the frame pieces; false stops the build
  // (the picture loader has shown its message).
  virtual bool LoadSkin(const FramePieces& pieces) = 0;
  // The page area under the title band, events to `events`; owned by the
  // view, alive until the view goes. Null stops the build.
  virtual PageHost* CreatePage(PageHostEvents& events) = 0;
  // False stops the build.
  virtual bool AddButton(const GameButtonPlan& button) = 0;
  // config/logo.png at (logx, logy); false stops the build.
  virtual bool AddLogo() = 0;
  // The settings menu's items; the skin picture is let go; from here on the
  // view lays its children out on size changes.
  virtual void FinishBuild(const std::vector<MenuItem>& settingsMenu) = 0;

  // ---- The window.
  virtual void SetTitle(const GbkText& text, Point origin, SkinColour colour) = 0;
  virtual void Layout() = 0;
  // Paints what is invalid now, before returning (the page sees a new title
  // drawn by the time its call returns).
  virtual void PaintNow() = 0;
  virtual void Maximize() = 0;
  virtual void Restore() = 0;
  virtual void Minimize() = 0;
  virtual void ToggleFullScreen() = 0;
  // The page's own full screen: true lets the engine go on.
  virtual bool PageFullScreen(bool enter) = 0;
  // Under the settings button (type 11); without one, nothing.
  virtual void ShowSettingsMenu() = 0;
  // The link the button at `buttonIndex` (creation order) opens from now on.
  virtual void SetButtonLink(size_t buttonIndex, const GbkText& url) = 0;
  // A question with OK and Cancel, Cancel preselected: true for OK.
  virtual bool Ask(const GbkText& text, const GbkText& caption) = 0;
  // The running executable's file name (the close question's caption names it).
  virtual GbkText ExecutableName() const = 0;
  virtual bool GameWindowShown() const = 0;
  virtual void ShowGameWindow() = 0;
  virtual void HideGameWindow() = 0;
  // Ends the window's loop; the window closes once the current event has
  // returned.
  virtual void EndWindow() = 0;

  // ---- The boss key's tray icon.
  // False when the desktop has no notification area to put it in.
  virtual bool ShowTrayIcon(const GbkText& tip) = 0;
  virtual void RemoveTrayIcon() = 0;
  virtual bool TrayIconShown() const = 0;
  // The one-item close menu at the pointer; the answer comes later, from the
  // window's loop, as GameController::OnTrayMenuClosed.
  virtual void PopUpTrayMenu(const GbkText& closeItem) = 0;

 protected:
  ~GameView() = default;
};

// The identity report's sources, injected so that tests fake them.
class HardwareAddressSource {
 public:
  // The six address bytes of the first network adapter; false: none.
  virtual bool FirstAdapterAddress(uint8_t address[6]) = 0;

 protected:
  ~HardwareAddressSource() = default;
};

class AddressLookupListener {
 public:
  // kLookupOk with the address, or kLookupUnreachable / kLookupNoAddress.
  virtual void OnLookupDone(int result, const std::string& address) = 0;

 protected:
  ~AddressLookupListener() = default;
};

class ExternalAddressLookup {
 public:
  // Reads the lookup page at url (an IsWebLink address) off the window's
  // thread; the answer reaches listener on the window's thread, at once
  // when the request cannot even start. Asked at most once per window. An
  // answer still due when the lookup object goes is dropped.
  virtual void Start(const std::string& url, AddressLookupListener& listener) = 0;

 protected:
  ~ExternalAddressLookup() = default;
};
