#include "skin/color_key_dialog_win.h"

CColorKeyDialog::CColorKeyDialog(UINT templateId, COLORREF colorKey, Window* parent)
    : Dialog(templateId, parent), m_colorKey(colorKey) {}

CColorKeyDialog::~CColorKeyDialog() {
  // Controls of subclasses are members of theirs and already gone; the
  // window must not outlive the brush it paints with.
  DestroyWindow();
}

BOOL CColorKeyDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  m_keyBrush.reset(::CreateSolidBrush(m_colorKey));
  ModifyStyleEx(0, WS_EX_LAYERED);
  // Alpha is unused with LWA_COLORKEY: key-coloured pixels vanish, all
  // others are opaque.
  ::SetLayeredWindowAttributes(m_hWnd, m_colorKey, 0, LWA_COLORKEY);
  return TRUE;
}

void CColorKeyDialog::CloseOwner() {
  // A popup's parent is its owner: the skin dialog.
  if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::SendMessageW(owner, WM_CLOSE, 0, 0);
}

void CColorKeyDialog::OnOK() {
  CloseOwner();
  Dialog::OnOK();
}

void CColorKeyDialog::OnCancel() {
  CloseOwner();
  Dialog::OnCancel();
}

LRESULT CColorKeyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORDLG:
      // The dialog face only; controls keep their own colours.
      if (m_keyBrush) return reinterpret_cast<LRESULT>(m_keyBrush.get());
      break;
    case WM_LBUTTONDOWN:
      // The face is all key colour, so Windows lets every click on it
      // through to the skin window below, which starts a drag. Wine hit-
      // tests the layered window as a whole and delivers the click here:
      // hand it to the skin window as the click it would have had.
      if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) {
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::MapWindowPoints(m_hWnd, owner, &point, 1);
        ::SendMessageW(owner, WM_LBUTTONDOWN, wParam, MAKELPARAM(point.x, point.y));
        return 0;
      }
      break;
    default:
      break;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
