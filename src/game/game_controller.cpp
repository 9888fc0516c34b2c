#include "game/game_controller.h"

#include "browser/script_arguments.h"
#include "config/close_question.h"
#include "config/launcher_config.h"
#include "game/script_commands.h"

namespace {

constexpr size_t kStartUrlLimit = 255;  // the window's 256-byte field, terminator included

}  // namespace

GameController::GameController(const LauncherConfig& config, GameView& view, ExternalAddressLookup& lookup,
                               HardwareAddressSource& hardware, OemTextConverter toPayload,
                               const GbkText& startUrl)
    : m_config(config),
      m_view(view),
      m_lookup(lookup),
      m_hardware(hardware),
      m_toPayload(toPayload),
      m_startUrl(startUrl.bytes.substr(0, kStartUrlLimit)) {}

bool GameController::Build() {
  const GlobalSettings& settings = m_config.GetSettings();
  m_view.CoverWorkArea(GbkText(settings.title));
  if (!m_view.LoadSkin(ComputeFramePieces(m_config.GetEdgeImages(), m_config.GetGamePics()))) return false;
  m_page = m_view.CreatePage(*this);
  if (!m_page) return false;
  m_policy = BridgePolicy(m_startUrl.bytes, settings.bridgeHosts);
  m_page->Navigate(m_startUrl);
  if (!AddButtons() || !m_view.AddLogo()) return false;
  m_titleText = GbkText(settings.title.substr(0, kTitleTextLimit));
  m_view.SetTitle(m_titleText, Point{settings.titlex, settings.titley}, SkinColourOf(settings.titleColor));
  m_shortcuts = BindShortcutKeys(m_config.GetGameButtons(), m_config.GetMenus());
  m_view.FinishBuild(BuildSettingsMenu(m_config.GetMenus(), settings.version));
  m_built = true;
  m_view.Maximize();
  m_view.Layout();
  return true;
}

bool GameController::AddButtons() {
  const auto& entries = m_config.GetGameButtons();
  for (size_t j = 0; j < entries.size(); ++j) {
    const GameButtonEntry& entry = entries[j];
    GameButtonPlan planned;
    if (!ComputeButtonSprites(entry, m_config.GetGamePics(), planned.sprites)) continue;  // names no picture
    planned.entryIndex = j;
    planned.type = entry.type;
    planned.controlId = ButtonControlId(entry.type);
    planned.action = ButtonAction(entry.type);
    planned.caption = GbkText(entry.title);
    planned.hint = GbkText(entry.tips);
    if (entry.type == kButtonLink || entry.type == kButtonScriptLink) planned.link = GbkText(entry.url);
    planned.captionColour = SkinColourOf(entry.color);
    if (!m_view.AddButton(planned)) return false;
    m_buttonTypes.push_back(entry.type);
  }
  return true;
}

// ---- Actions ---------------------------------------------------------------

void GameController::RunAction(GameAction action) {
  if (m_ended) return;
  switch (action) {
    case GameAction::None:
      break;
    case GameAction::Close:
      AskAndClose();
      break;
    case GameAction::Maximize:
      m_view.Maximize();
      break;
    case GameAction::Minimize:
      m_view.Minimize();
      break;
    case GameAction::HideToTray:
      HideToTray();
      break;
    case GameAction::Restore:
      m_view.Restore();
      break;
    case GameAction::SettingsMenu:
      m_view.ShowSettingsMenu();
      break;
    case GameAction::Restart:
      ConfirmAndRestart();
      break;
    case GameAction::ClearCache:
      ConfirmAndClearCache();
      break;
    case GameAction::ToggleFullScreen:
      m_view.ToggleFullScreen();
      break;
  }
}

bool GameController::OnCommand(int32_t commandId) {
  // Command ids wrap like the 16-bit ids Windows gives them.
  const GameAction action = ActionForCommand(static_cast<uint16_t>(commandId));
  if (action == GameAction::None) return false;
  RunAction(action);
  return true;
}

void GameController::OnFunctionKey(FunctionKey key) {
  if (key.IsValid()) RunAction(m_shortcuts[static_cast<size_t>(key.number - 1)]);
}

bool GameController::PlayerConfirmsClose() {
  const QuestionText question = CloseQuestion(m_config.GetSettings(), m_view.ExecutableName().bytes);
  return m_view.Ask(GbkText(question.text), GbkText(question.caption));
}

void GameController::AskAndClose() {
  if (m_ended) return;
  if (PlayerConfirmsClose()) {
    End();
    return;
  }
  // The tray menu's close item removed the icon; a window left hidden
  // without it would be lost to the player, so it comes back.
  if (!m_view.TrayIconShown() && !m_view.GameWindowShown()) m_view.ShowGameWindow();
}

void GameController::ConfirmAndRestart() {
  if (!PlayerConfirmsClose()) return;
  RequestRestart();
}

void GameController::RequestRestart() {
  if (m_restartRequested) return;
  m_restartRequested = true;
  End();
}

void GameController::End() {
  if (m_ended) return;
  m_ended = true;
  m_view.EndWindow();
}

void GameController::ConfirmAndClearCache() {
  const GlobalSettings& settings = m_config.GetSettings();
  if (!m_view.Ask(GbkText(settings.clearFlashMsg), GbkText(settings.clearFlashTitle))) return;
  if (m_page) m_page->ClearBrowsingData();
}

void GameController::HideToTray() {
  // A desktop without a notification area would leave the hidden window
  // with no way back: it is minimised instead.
  if (!m_view.ShowTrayIcon(GbkText(m_config.GetSettings().notifyTitle))) {
    m_view.Minimize();
    return;
  }
  m_view.HideGameWindow();
}

void GameController::OnTrayClick(TrayClick click) {
  if (m_ended) return;
  switch (TrayClickResponse(click)) {
    case TrayResponse::ShowWindow:
      m_view.ShowGameWindow();
      break;
    case TrayResponse::CloseMenu:
      m_view.PopUpTrayMenu(GbkText(m_config.GetSettings().notifyCloseTitle));
      break;
    case TrayResponse::NotOurs:
    case TrayResponse::Nothing:
      break;
  }
}

void GameController::OnTrayMenuClosed(bool closeChosen) {
  // By the time the menu answers, the page may have ended the window.
  if (m_ended) return;
  m_view.RemoveTrayIcon();
  if (closeChosen)
    AskAndClose();
  else if (!m_view.GameWindowShown())
    m_view.ShowGameWindow();  // a hidden window with no icon would be lost to the player
}

// ---- The page --------------------------------------------------------------

bool GameController::OnNavigating(FrameKind, const std::u16string&, const std::u16string&) {
  // The game window lets its page go where it goes; the host's own rules
  // (schemes that are no pages, new windows) have decided already.
  return true;
}

// Every address that is no page follows the host's rule.
bool GameController::TakesAddress(const std::u16string&) { return false; }

void GameController::OnDocumentComplete(FrameKind, const std::u16string&) {}

bool GameController::OnPageFullScreen(bool enter) {
  if (m_ended) return false;
  return m_view.PageFullScreen(enter);
}

void GameController::OnBridgeCall(const std::u16string& documentUrl, const std::vector<ScriptArg>& args) {
  // Only the documents the bridge answers; any other document's call does
  // nothing at all.
  if (m_ended || args.empty() || !m_policy.Allows(AsciiUrl(documentUrl))) return;
  RunScriptCommand(DecodeScriptCommand(args, m_toPayload));
}

void GameController::RunScriptCommand(const ScriptCommand& command) {
  switch (command.action) {
    case ScriptAction::None:
      break;
    case ScriptAction::EndDialog:
      End();
      break;
    case ScriptAction::Restart:
      RequestRestart();
      break;
    case ScriptAction::SetButtonLink:
      for (size_t i = 0; i < m_buttonTypes.size(); ++i) {
        if (m_buttonTypes[i] != kButtonScriptLink) continue;
        m_view.SetButtonLink(i, GbkText(command.payload));
        break;
      }
      break;
    case ScriptAction::SetTitle:
      SetScriptTitle(command.payload);
      break;
    case ScriptAction::ReportIdentity:
      ReportIdentity();
      break;
  }
}

void GameController::SetScriptTitle(const std::string& payload) {
  const GlobalSettings& settings = m_config.GetSettings();
  m_titleText = GbkText(ScriptTitleText(settings.title, payload));
  m_view.SetTitle(m_titleText, Point{settings.titlex, settings.titley}, SkinColourOf(settings.titleColor));
  m_view.Layout();
  // The page sees the new title drawn by the time its call returns.
  m_view.PaintNow();
  if (m_page) m_page->RedrawNow();
}

void GameController::SendToPage(int32_t code, const std::string& payload) {
  // The reply goes to the document shown now, and only when it is one of
  // the pages the bridge answers: by the time a reply is ready the player
  // may have followed a link elsewhere.
  if (!m_page || !m_policy.Allows(AsciiUrl(m_page->TopUrl()))) return;
  std::string text = ReplyText(code, payload);
  char* tokens[PageHost::kMaxPageArguments] = {};
  const int count = SplitScriptArguments(&text[0], tokens, static_cast<int>(PageHost::kMaxPageArguments));
  if (count < 0) return;  // more arguments than a page function is given: not sent
  std::vector<GbkText> args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) args.emplace_back(tokens[i]);
  m_page->CallFunction("ClientCallJs", args);
}

void GameController::ReportIdentity() {
  if (m_waitingIdentityReplies < kMaxWaitingIdentityReplies) ++m_waitingIdentityReplies;
  switch (m_lookupState) {
    case LookupState::Done:
      SendIdentityReplies();
      return;
    case LookupState::Running:
      return;  // the reply follows when the lookup ends
    case LookupState::Idle:
      break;
  }
  m_lookupState = LookupState::Running;
  const std::string& configured = m_config.GetSettings().ipLookupUrl;
  const std::string url = configured.empty() ? std::string(kDefaultIpLookupUrl) : configured;
  // Only a web page is asked: a file or another program's address is no
  // lookup page.
  if (!IsWebLink(url)) {
    OnLookupDone(kLookupUnreachable, std::string());
    return;
  }
  m_lookup.Start(url, *this);
}

void GameController::OnLookupDone(int result, const std::string& address) {
  m_lookupState = LookupState::Done;
  m_lookupResult = result;
  m_lookupAddress = address;
  if (!m_ended) SendIdentityReplies();
}

void GameController::SendIdentityReplies() {
  uint8_t address[6] = {};
  const bool hasAddress = m_hardware.FirstAdapterAddress(address);
  const std::string payload = IdentityPayload(FormatHardwareAddress(hasAddress ? address : nullptr),
                                              m_lookupResult, m_lookupAddress, m_config.GetSettings().from);
  // A reply can run page script that asks again: count down first.
  while (m_waitingIdentityReplies > 0) {
    --m_waitingIdentityReplies;
    SendToPage(kIdentityReplyCode, payload);
  }
}
