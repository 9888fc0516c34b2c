// GameController: what the game window does, once for every toolkit. It
// owns the build order, the actions of the buttons, the settings menu and the
// function keys (RunAction), the script bridge's commands and the identity
// replies, and the close, restart, tray and cache-clearing flows. The window
// (CGameDialog, GameWindowGtk) is a GameView adapter that turns its
// toolkit's events into calls of this class; the page is a PageHost the view
// created, whose events come here.
//
// Rules that hold on every path:
// - Once the window has been ended (close confirmed, command 1, a restart)
//   nothing more happens: no bridge call, no question, no second end.
// - A restart is asked for once: later requests (the page calling command 2
//   in a loop, F5 again) do nothing. The new instance is started by whoever
//   ran the window, after it has gone, never while the page that asked runs.
// - Bridge calls count only from documents BridgePolicy allows, judged by
//   the URL the host reports for the calling document; replies go to the top
//   document only while it is allowed.
// - Command 7: the external address is looked up once per window; requests
//   that arrive meanwhile wait for it (at most kMaxWaitingIdentityReplies).
#pragma once

#include <string>
#include <vector>

#include "browser/page_host.h"
#include "browser/web_origin.h"
#include "game/game_commands.h"
#include "game/game_view.h"
#include "game/script_commands.h"

class LauncherConfig;

class GameController final : public PageHostEvents, public AddressLookupListener {
 public:
  // toPayload converts a page's text to the code page of the configuration
  // (the Windows client's OEM code page, GBK on Linux). startUrl is cut to
  // 255 bytes.
  GameController(const LauncherConfig& config, GameView& view, ExternalAddressLookup& lookup,
                 HardwareAddressSource& hardware, OemTextConverter toPayload, const GbkText& startUrl);
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // Builds the window in its order; false when a step stopped it (the
  // window then stays with what was built, unlaid-out).
  bool Build();
  bool Built() const { return m_built; }
  bool Ended() const { return m_ended; }
  bool RestartRequested() const { return m_restartRequested; }
  const GbkText& TitleText() const { return m_titleText; }

  // ---- From the view.
  void RunAction(GameAction action);
  // WM_COMMAND ids and settings-menu items: true when the id was ours.
  bool OnCommand(int32_t commandId);
  // A function key pressed in the window or its page (consumed either way).
  void OnFunctionKey(FunctionKey key);
  // The desktop's close command, the dialog's cancel.
  void AskAndClose();
  void OnTrayClick(TrayClick click);
  void OnTrayMenuClosed(bool closeChosen);

  // ---- PageHostEvents.
  bool OnNavigating(FrameKind frame, const std::u16string& url, const std::u16string& fromDocument) override;
  bool TakesAddress(const std::u16string& url) override;
  void OnDocumentComplete(FrameKind frame, const std::u16string& url) override;
  void OnBridgeCall(const std::u16string& documentUrl, const std::vector<ScriptArg>& args) override;
  bool OnPageFullScreen(bool enter) override;

  // ---- AddressLookupListener.
  void OnLookupDone(int result, const std::string& address) override;

 private:
  bool AddButtons();
  void RunScriptCommand(const ScriptCommand& command);
  bool PlayerConfirmsClose();
  void ConfirmAndRestart();
  void RequestRestart();
  void ConfirmAndClearCache();
  void HideToTray();
  void End();
  void SetScriptTitle(const std::string& payload);
  void SendToPage(int32_t code, const std::string& payload);
  void ReportIdentity();
  void SendIdentityReplies();

  enum class LookupState { Idle, Running, Done };

  const LauncherConfig& m_config;
  GameView& m_view;
  ExternalAddressLookup& m_lookup;
  HardwareAddressSource& m_hardware;
  const OemTextConverter m_toPayload;
  const GbkText m_startUrl;
  PageHost* m_page = nullptr;  // the view's
  BridgePolicy m_policy;
  std::vector<int32_t> m_buttonTypes;  // of the buttons made, in creation order
  ShortcutTable m_shortcuts{};
  GbkText m_titleText;
  bool m_built = false;
  bool m_ended = false;
  bool m_restartRequested = false;
  LookupState m_lookupState = LookupState::Idle;
  int m_lookupResult = 0;
  std::string m_lookupAddress;
  int m_waitingIdentityReplies = 0;
};
