#include "skin/skin_button_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstddef>

#include "platform/gdi_win.h"
#include "platform/text_win.h"
#include "skin/skin_rules.h"

namespace {

// The window parameter only serves to fit LinkOpener; the shell is given no owner window.
void ShellOpen(HWND, const char* url) {
  ::ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

// Never null, since SetLinkOpener turns null into ShellOpen, so a press calls it unchecked.
LinkOpener g_linkOpener = &ShellOpen;

// The first NONCLIENTMETRICSA layout (without iPaddedBorderWidth, 340
// bytes): every Windows version accepts it.
constexpr UINT kNonClientMetricsSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);

// Copies pixels one to one from the bitmap's top left corner, without scaling: a bitmap 120 wide
// in a rect 100 wide shows its first 100 columns.
void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
  unique_hdc source(::CreateCompatibleDC(dc));
  if (!source) return;
  // Declared after the DC and so destroyed before it: the selection ends while the DC still
  // exists.
  ScopedSelectObject select(source.get(), bitmap);
  ::BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source.get(), 0, 0,
           SRCCOPY);
}

}  // namespace

LinkOpener SetLinkOpener(LinkOpener opener) {
  LinkOpener previous = g_linkOpener;
  g_linkOpener = opener ? opener : &ShellOpen;
  return previous;
}

CSkinButton::CSkinButton() : m_captionColor(::GetSysColor(COLOR_BTNTEXT)) {}

// The window has to go here and not in the base destructor, where virtual calls would no longer
// reach this class's WindowProc.
CSkinButton::~CSkinButton() {
  // While the members still exist: WM_DESTROY takes the tooltip down.
  DestroyWindow();
}

// A null caption counts as empty. The rect is in parent coordinates with right and bottom
// excluded: {10, 10, 110, 40} makes a button of 100 x 30.
bool CSkinButton::Create(const char* caption, DWORD style, const RECT& rect, HWND parent, UINT id) {
  const std::wstring text = AnsiToWide(caption ? caption : "");
  return CreateEx(0, L"BUTTON", text.c_str(), style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent, ControlId(id));
}

// Adding bits is enough for the push button types: BS_PUSHBUTTON (0) and BS_DEFPUSHBUTTON (1) both
// become 0xB when combined with BS_OWNERDRAW.
void CSkinButton::PreSubclassWindow() {
  // Runs before the button's WM_CREATE; the class reads the type from the
  // style at every paint.
  ModifyStyle(0, BS_OWNERDRAW);
}

// The old bitmaps are deleted before the new ones are stored, so a handle this button already
// holds must not be passed in again. No repaint is requested here.
void CSkinButton::ApplyImages(HBITMAP normal, HBITMAP down, HBITMAP over) {
  m_bmpNormal.reset();
  m_bmpDown.reset();
  m_bmpOver.reset();
  m_bmpNormal.reset(normal);
  m_bmpDown.reset(down);
  m_bmpOver.reset(over);
}

void CSkinButton::SetLinkUrl(const char* url) { m_strLinkUrl = MakeLinkUrl(url ? url : ""); }

bool CSkinButton::SetHintText(const char* text) {
  TTTOOLINFOA tool{};
  // The size without the structure's last field, because older common controls refuse the full
  // one.
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = m_hWnd;
  // Window and id together identify the tool, so the update must use the same pair as the call
  // that added it.
  tool.uId = 0;
  tool.lpszText = const_cast<char*>(text ? text : "");
  if (m_hint) {
    ::SendMessageA(m_hint.get(), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    return true;
  }
  if (!m_hWnd) return false;
  // A popup given a child as parent is owned by the child's top-level
  // window, so it outlives the button unless we destroy it (WM_DESTROY).
  m_hint.reset(::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  if (!m_hint) return false;
  ::GetClientRect(m_hWnd, &tool.rect);
  // No TTF_SUBCLASS flag is set, so the tooltip learns of the mouse only through ForwardToHint.
  if (!::SendMessageA(m_hint.get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool))) return false;
  ::SendMessageA(m_hint.get(), TTM_ACTIVATE, TRUE, 0);
  return true;
}

COLORREF CSkinButton::SetCaptionColor(COLORREF color) {
  const COLORREF previous = m_captionColor;
  m_captionColor = color;
  return previous;
}

// Made once and kept. After a failure it returns null, and the next paint tries again.
HFONT CSkinButton::CaptionFont() {
  if (!m_captionFont) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = kNonClientMetricsSize;
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0)) {
      m_captionFont.reset(::CreateFontIndirectA(&metrics.lfMenuFont));
    }
  }
  return m_captionFont.get();
}

// Asks the system button each time, because that class also changes the state on its own and a
// copy here could go stale.
bool CSkinButton::IsPushed() { return (SendMessage(BM_GETSTATE) & BST_PUSHED) != 0; }

// Takes screen coordinates and looks at the topmost window there, so a spot of the button covered
// by another window does not count.
bool CSkinButton::IsPointerOverButton(POINT screenPoint) const {
  return ::WindowFromPoint(screenPoint) == m_hWnd;
}

void CSkinButton::DrawItem(const DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  ScopedSelectObject font(dc, CaptionFont());

  // While the left button is held, the pushed look follows the pointer.
  // Changing the state repaints, so this paint draws nothing.
  POINT cursor;
  if (m_bPressTracking && ::GetCapture() == m_hWnd && ::GetCursorPos(&cursor)) {
    bool pushed = false;
    // Once pointer and state agree, the paint goes on to the drawing below.
    if (PushedStateChange(IsPointerOverButton(cursor), IsPushed(), &pushed)) {
      SendMessage(BM_SETSTATE, pushed ? TRUE : FALSE);
      return;
    }
  }

  const RECT& rect = item->rcItem;
  RECT textRect{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
  // Holds 255 bytes and the terminator; a longer caption is drawn cut off.
  char caption[256] = "";
  ::GetWindowTextA(m_hWnd, caption, sizeof caption);
  ::SetBkMode(dc, TRANSPARENT);

  // Taken from the paint request, which carries the state the system class is painting.
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const ButtonPicture picture =
      ChooseButtonPicture(ButtonLook{pressed, m_bHover, bool(m_bmpNormal), bool(m_bmpDown), bool(m_bmpOver)});
  switch (picture) {
    case ButtonPicture::Face:
      ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
      break;
    case ButtonPicture::Down:
      DrawBitmap(dc, m_bmpDown.get(), rect);
      break;
    case ButtonPicture::Over:
      DrawBitmap(dc, m_bmpOver.get(), rect);
      break;
    case ButtonPicture::Normal:
      DrawBitmap(dc, m_bmpNormal.get(), rect);
      break;
  }
  if (pressed) ::OffsetRect(&textRect, 1, 1);

  // The DC belongs to the system class, so its text colour is put back after drawing.
  const COLORREF oldColor = ::SetTextColor(dc, m_captionColor);
  ::DrawTextA(dc, caption, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SetTextColor(dc, oldColor);
}

// Claims WM_DRAWITEM alone; for other messages false leaves the handling to the caller.
bool CSkinButton::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return false;
  DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  *result = TRUE;
  return true;
}

void CSkinButton::ForwardToHint(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hint) return;
  MSG msg{m_hWnd, message, wParam,
          lParam, 0,       {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}};
  ::SendMessageW(m_hint.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT CSkinButton::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  ForwardToHint(WM_LBUTTONDOWN, wParam, lParam);
  if (m_bHover) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, m_hWnd, 0};
    // Hover is dropped only if the pending leave notification was really cancelled; otherwise
    // WM_MOUSELEAVE still comes and clears it.
    if (::TrackMouseEvent(&track)) m_bHover = false;
  }
  // Capture, pushed state and focus.
  const LRESULT result = DefaultProc(WM_LBUTTONDOWN, wParam, lParam);
  // Set after the default handling, so a paint made inside it does not yet compare the pushed
  // state with the pointer.
  m_bPressTracking = true;
  // On the press, not the click: a link opens even when the parent gives
  // the click a meaning of its own, and once per press of a double click.
  if (!m_strLinkUrl.empty()) g_linkOpener(m_hWnd, m_strLinkUrl.c_str());
  return result;
}

LRESULT CSkinButton::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  ForwardToHint(WM_MOUSEMOVE, wParam, lParam);
  if (m_bPressTracking && ::GetCapture() == m_hWnd) {
    // The casts keep the sign: with the mouse captured, a pointer 5 pixels left of the button
    // arrives as 0xFFFB and must become -5, not 65531.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ClientToScreen(m_hWnd, &point);
    bool pushed = false;
    if (PushedStateChange(IsPointerOverButton(point), IsPushed(), &pushed)) {
      // Dragging off a held button sends FALSE and coming back sends TRUE; the press itself goes
      // on.
      SendMessage(BM_SETSTATE, pushed ? TRUE : FALSE);
      Invalidate(FALSE);
    }
  } else if (!m_bHover) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    // A leave notification is delivered once per request. Hover is set only if the request
    // succeeded, since nothing else would clear it when the pointer leaves.
    if (::TrackMouseEvent(&track)) {
      m_bHover = true;
      Invalidate(FALSE);
    }
  }
  return Default();
}

LRESULT CSkinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      return OnLButtonDown(wParam, lParam);
    case WM_LBUTTONDBLCLK:
      // A second press, not a double click: the link opens again.
      SendMessage(WM_LBUTTONDOWN, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam);
    case WM_MOUSELEAVE:
      m_bHover = false;
      Invalidate(FALSE);
      return 0;
    case WM_LBUTTONUP:
      ForwardToHint(message, wParam, lParam);
      // Cleared before the default handling, as the object may be gone afterwards.
      m_bPressTracking = false;
      // Releases the capture and reports the click; the parent may destroy
      // this button while handling it.
      return Default();
    case WM_KILLFOCUS:
      // Losing the focus in the middle of a press gives the press up: with the capture released,
      // the button no longer follows the pointer.
      if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        m_bPressTracking = false;
      }
      return Default();
    case WM_ERASEBKGND:
      // Reports the background as erased, since DrawItem paints the face or picture itself and
      // erasing first would flicker.
      return 1;
    case WM_DESTROY:
      // The tooltip is owned by the top-level window and would not go away with the button.
      m_hint.reset();
      return Default();
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}
