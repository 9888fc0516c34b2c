// CGameDialog: construction, the build steps GameController runs in its
// order, and the layout of the children. A step that fails stops the build
// and leaves what was built so far in place (the initialised flag stays
// clear, so later WM_SIZE messages lay nothing out).
#include "game/game_dialog_win.h"

#include <cstring>
#include <new>

#include "config/archive_image_win.h"
#include "config/launcher_config.h"
#include "game/game_frame.h"
#include "game/script_commands.h"
#include "res/resource.h"

namespace {

// The logo: a visible static child that shows a bitmap.
constexpr DWORD kLogoStyle = WS_CHILD | WS_VISIBLE | SS_BITMAP;
static_assert(kLogoStyle == 0x5000000E, "the logo control's window style");

}  // namespace

CGameDialog::CGameDialog(const LauncherConfig& config, Window* parent)
    : Dialog(IDD_GAME, parent), m_config(config) {
  m_icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                           IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

CGameDialog::~CGameDialog() {
  // From here on no page call reaches this window.
  m_page.Close();
  m_webview.reset();
  // The children (browser, buttons) are members: end the window while they
  // still exist, so that their objects see their own destruction.
  if (m_hWnd) DestroyWindow();
}

void CGameDialog::SetStartUrl(const char* url) {
  if (!url) url = "";
  std::strncpy(m_startUrl, url, sizeof m_startUrl - 1);
  m_startUrl[sizeof m_startUrl - 1] = '\0';
}

Rect CGameDialog::WorkArea() const {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return Rect{work.left, work.top, work.right, work.bottom};
}

Size CGameDialog::WindowSize() const {
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  return Size{r.right - r.left, r.bottom - r.top};
}

BOOL CGameDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // Nothing may throw out of the dialog procedure: without memory for the
  // controller the window stays empty.
  m_controller.reset(new (std::nothrow)
                         GameController(m_config, *this, *this, *this, &ToOemText, GbkText(m_startUrl)));
  if (!m_controller) return FALSE;
  return m_controller->Build() ? TRUE : FALSE;
}

void CGameDialog::CoverWorkArea(const GbkText& windowText) {
  const GlobalSettings& settings = m_config.GetSettings();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));

  LOGFONTW font{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  m_titleFont.reset(::CreateFontIndirectW(&font));

  const Rect work = WorkArea();
  const Size workSize{work.Width(), work.Height()};
  MoveWindow(work.left, work.top, workSize.width, workSize.height, TRUE);
  m_minimum = MinimumWindowSize(settings.minGameWidth, settings.minGameHeight, workSize);
  ::SetWindowTextA(m_hWnd, windowText.c_str());
}

bool CGameDialog::LoadSkin(const FramePieces& pieces) {
  if (!LoadArchiveImage(m_config, "config/style.png", m_sheet)) return false;
  for (int n = 0; n < kFramePieceCount; ++n) {
    const FramePiece& piece = pieces[static_cast<size_t>(n)];
    PieceBitmap& out = m_pieces[static_cast<size_t>(n)];
    out.width = piece.width;
    out.height = piece.height;
    // An empty piece (its edgeImage names no picture) is neither cut nor drawn.
    if (piece.width > 0 && piece.height > 0)
      out.bitmap.reset(
          CutBitmap(m_sheet.GetBitmap(), piece.source.left, piece.source.top, piece.width, piece.height));
  }
  m_frame = SizesOf(pieces);
  return true;
}

bool CGameDialog::AddButton(const GameButtonPlan& planned) {
  const ButtonSprites& sprites = planned.sprites;
  auto button = std::unique_ptr<CSkinButton>(new (std::nothrow) CSkinButton());
  if (!button) return false;
  const RECT provisional{0, 0, sprites.normal.Width(), sprites.normal.Height()};
  const UINT id = static_cast<UINT>(static_cast<uint16_t>(planned.controlId));
  if (!button->Create(planned.caption.c_str(), WS_CHILD | WS_VISIBLE, provisional, m_hWnd, id)) return false;
  const HBITMAP sheet = m_sheet.GetBitmap();
  auto cut = [sheet](const Rect& r) { return CutBitmap(sheet, r.left, r.top, r.Width(), r.Height()); };
  button->ApplyImages(cut(sprites.normal), cut(sprites.down), cut(sprites.over));
  button->SetLinkType(static_cast<uint8_t>(planned.type));
  if (!planned.link.empty()) button->SetLinkUrl(planned.link.c_str());
  if (!planned.hint.empty()) button->SetHintText(planned.hint.c_str());
  const SkinColour& c = planned.captionColour;
  button->SetCaptionColor(RGB(c.red, c.green, c.blue));
  button->SetEntryIndex(static_cast<int32_t>(planned.entryIndex));
  m_buttons.push_back(std::move(button));
  return true;
}

void CGameDialog::FinishBuild(const std::vector<MenuItem>& settingsMenu) {
  m_menuItems = settingsMenu;
  const unique_hbitmap sheet(m_sheet.Detach());
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  m_initialised = true;
}

void CGameDialog::SetTitle(const GbkText& text, Point origin, SkinColour colour) {
  m_titleText = text.bytes;
  m_titleOrigin = origin;
  m_titleColor = RGB(colour.red, colour.green, colour.blue);
}

bool CGameDialog::AddLogo() {
  DibImage logo;
  if (!LoadArchiveImage(m_config, "config/logo.png", logo)) return false;
  const Rect r = LogoRect(m_config.GetSettings(), Size{logo.GetWidth(), logo.GetHeight()});
  m_logo = ::CreateWindowExW(0, L"STATIC", L"", kLogoStyle, r.left, r.top, r.Width(), r.Height(), m_hWnd,
                             ControlId(kGameLogoControlId), ::GetModuleHandleW(nullptr), nullptr);
  if (!m_logo) return true;  // a missing logo control is not worth stopping for
  m_logoBitmap.reset(logo.Detach());
  // STM_SETIMAGE may hand back a copy it made; the control never frees ours.
  ::SendMessageW(m_logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_logoBitmap.get()));
  return true;
}

// ---- The page's events, while this window is the one served ----------------

bool CGameDialog::OnNavigating(FrameKind frame, const std::u16string& url,
                               const std::u16string& fromDocument) {
  return !Served() || m_pageEvents->OnNavigating(frame, url, fromDocument);
}

bool CGameDialog::TakesAddress(const std::u16string& url) {
  return Served() && m_pageEvents->TakesAddress(url);
}

void CGameDialog::OnDocumentComplete(FrameKind frame, const std::u16string& url) {
  if (Served()) m_pageEvents->OnDocumentComplete(frame, url);
}

void CGameDialog::OnBridgeCall(const std::u16string& documentUrl, const std::vector<ScriptArg>& args) {
  if (Served()) m_pageEvents->OnBridgeCall(documentUrl, args);
}

bool CGameDialog::OnPageFullScreen(bool enter) { return Served() && m_pageEvents->OnPageFullScreen(enter); }

CSkinButton* CGameDialog::FindButtonByType(int32_t type) const {
  for (const auto& button : m_buttons)
    if (button->GetLinkType() == static_cast<uint8_t>(type)) return button.get();
  return nullptr;
}

void CGameDialog::LayoutChildren() {
  const Size size = WindowSize();
  std::vector<size_t> indices;
  indices.reserve(m_buttons.size());
  for (const auto& button : m_buttons) indices.push_back(static_cast<size_t>(button->GetEntryIndex()));
  const ChildLayout layout = ComputeLayout(size, m_states.IsMaximized(), m_frame, m_config.GetGameButtons(),
                                           m_config.GetGamePics(), indices);
  for (size_t i = 0; i < m_buttons.size() && i < layout.buttons.size(); ++i) {
    const Rect& r = layout.buttons[i];
    m_buttons[i]->MoveWindow(r.left, r.top, r.Width(), r.Height(), FALSE);
  }
  const Rect& b = layout.browser;
  m_choice.Place(PageArea{b.left, b.top, b.Width(), b.Height()});
  Invalidate(TRUE);
}

void CGameDialog::OnSize() {
  if (!m_initialised) return;
  if (!m_states.IsFullScreen()) LayoutChildren();
  m_choice.RedrawNow();
}

LRESULT CGameDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      Dialog::WindowProc(message, wParam, lParam);
      OnSize();
      return 0;
    case WM_NCHITTEST:
      return OnNcHitTest(lParam);
    case WM_NCLBUTTONDOWN:
      OnNcLButtonDown(wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      return OnSetCursor(lParam);
    case WM_MOUSEMOVE:
      if (OnMouseMove(wParam, lParam)) return 0;
      break;
    case WM_SIZING:
      OnSizing(reinterpret_cast<RECT*>(lParam));
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(m_icon);
    case kTrayCallbackMessage:
      return OnTrayCallback(wParam, lParam);
    case kAddressLookupDoneMessage:
      OnAddressLookupDone();
      return 0;
    case kWebView2FailedMessage:
      OnWebView2Failed();
      return 0;
    case WM_TIMER:
      if (wParam != kWebView2TimerId) break;
      OnWebView2Failed();
      return 0;
    case kTrayMenuClosedMessage:
      if (m_controller) m_controller->OnTrayMenuClosed(wParam != 0);
      return 0;
    default:
      break;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
