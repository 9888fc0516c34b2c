// CGameDialog's frame behaviour: the hit test and cursors of the self-drawn
// frame, sizing through the system's sizing loop, the title-band drag, and
// the three window states.
//
// Placements: GetWindowPlacement and SetWindowPlacement speak work-area
// coordinates while the state model keeps screen coordinates; ReadPlacement
// and ApplyPlacement convert at the boundary, so a work area that does not
// start at the screen's corner (a taskbar on the left or at the top) puts
// the window where the user left it.
#include "game/game_dialog_win.h"

#include "config/launcher_config.h"
#include "game/game_frame.h"

namespace {

// <windowsx.h> would do, but its IsMaximized macro clashes with our names.
int XOf(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
int YOf(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

Rect FromRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

Placement CGameDialog::ReadPlacement() const {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(m_hWnd, &wp);
  const Rect work = WorkArea();
  Placement p;
  p.flags = wp.flags;
  p.showCmd = wp.showCmd;
  p.minPosition = Point{wp.ptMinPosition.x, wp.ptMinPosition.y};
  p.maxPosition = Point{wp.ptMaxPosition.x, wp.ptMaxPosition.y};
  p.normalPosition = Rect{wp.rcNormalPosition.left + work.left, wp.rcNormalPosition.top + work.top,
                          wp.rcNormalPosition.right + work.left, wp.rcNormalPosition.bottom + work.top};
  return p;
}

void CGameDialog::ApplyPlacement(const Placement& p) {
  const Rect work = WorkArea();
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  wp.flags = p.flags;
  wp.showCmd = p.showCmd;
  wp.ptMinPosition = POINT{p.minPosition.x, p.minPosition.y};
  wp.ptMaxPosition = POINT{p.maxPosition.x, p.maxPosition.y};
  wp.rcNormalPosition = RECT{p.normalPosition.left - work.left, p.normalPosition.top - work.top,
                             p.normalPosition.right - work.left, p.normalPosition.bottom - work.top};
  ::SetWindowPlacement(m_hWnd, &wp);
}

void CGameDialog::MoveWindowTo(const Rect& r) { MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE); }

LRESULT CGameDialog::OnNcHitTest(LPARAM lParam) {
  RECT window{};
  GetWindowRect(&window);
  const Point at{XOf(lParam), YOf(lParam)};
  return static_cast<LRESULT>(HitTest(FromRect(window), at, m_frame, m_states.Mode()));
}

void CGameDialog::OnNcLButtonDown(WPARAM hitCode, LPARAM lParam) {
  const uint32_t command = SizeCommandForHitCode(static_cast<int>(hitCode));
  // Anything else gets no default processing: the frame has no caption,
  // system menu or buttons of the system's.
  if (command != 0) SendMessage(WM_SYSCOMMAND, command, lParam);
}

BOOL CGameDialog::OnSetCursor(LPARAM lParam) {
  LPCTSTR cursor = IDC_ARROW;
  switch (CursorForHitCode(static_cast<short>(LOWORD(lParam)))) {
    case CursorId::Arrow:
      cursor = IDC_ARROW;
      break;
    case CursorId::SizeNS:
      cursor = IDC_SIZENS;
      break;
    case CursorId::SizeWE:
      cursor = IDC_SIZEWE;
      break;
    case CursorId::SizeNWSE:
      cursor = IDC_SIZENWSE;
      break;
    case CursorId::SizeNESW:
      cursor = IDC_SIZENESW;
      break;
  }
  ::SetCursor(::LoadCursor(nullptr, cursor));
  return TRUE;
}

bool CGameDialog::OnMouseMove(WPARAM keys, LPARAM lParam) {
  const Point at{XOf(lParam), YOf(lParam)};
  const DragDecision drag = TitleBandDrag(static_cast<uint32_t>(keys), at, m_states.IsMaximized(),
                                          m_states.IsFullScreen(), m_frame.TitleBandHeight(), m_dragAnchor);
  if (!drag.move) return false;
  RECT window{};
  GetWindowRect(&window);
  ::OffsetRect(&window, drag.offset.x, drag.offset.y);
  MoveWindow(window.left, window.top, window.right - window.left, window.bottom - window.top, TRUE);
  return true;
}

void CGameDialog::OnSizing(RECT* rect) {
  if (!rect) return;
  const Rect clamped = ClampToMinimumSize(FromRect(*rect), m_minimum);
  *rect = RECT{clamped.left, clamped.top, clamped.right, clamped.bottom};
}

void CGameDialog::ShowStateButtons(bool maximized) {
  if (CSkinButton* restore = FindButtonByType(kButtonRestore))
    restore->ShowWindow(maximized ? SW_SHOW : SW_HIDE);
  if (CSkinButton* maximize = FindButtonByType(kButtonMaximize))
    maximize->ShowWindow(maximized ? SW_HIDE : SW_SHOW);
}

void CGameDialog::ShowChildrenForFullScreen(bool show) {
  const int cmd = show ? SW_SHOWNORMAL : SW_HIDE;
  for (const auto& button : m_buttons) button->ShowWindow(cmd);
  if (m_logo) ::ShowWindow(m_logo, cmd);
}

void CGameDialog::MaximizeToWorkArea() {
  const Placement target = m_states.Maximize(ReadPlacement(), WorkArea());
  ShowStateButtons(true);
  ApplyPlacement(target);
}

void CGameDialog::RestoreNormalSize() {
  const GlobalSettings& settings = m_config.GetSettings();
  const Rect target = m_states.Restore(WorkArea(), settings.minGameWidth, settings.minGameHeight);
  ShowStateButtons(false);
  MoveWindowTo(target);
}

void CGameDialog::EnterFullScreen() {
  const Placement current = ReadPlacement();
  RECT window{};
  RECT client{};
  GetWindowRect(&window);
  GetClientRect(&client);
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const Rect screen = FullScreenRect(FromRect(window), FromRect(client),
                                     Size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
  ShowChildrenForFullScreen(false);
  m_choice.Place(PageArea{0, 0, screen.Width(), screen.Height()});
  ShowWindow(SW_HIDE);
  ApplyPlacement(m_states.EnterFullScreen(current, screen));
}

void CGameDialog::LeaveFullScreen() {
  ShowChildrenForFullScreen(true);
  const GameWindowStates::FullScreenExit exit = m_states.LeaveFullScreen();
  MoveWindowTo(exit.returnPlacement.normalPosition);
  ShowWindow(SW_HIDE);
  ApplyPlacement(exit.returnPlacement);
  if (exit.next == WindowMode::Maximized)
    MaximizeToWorkArea();
  else
    RestoreNormalSize();
  // When the work area is the whole screen the window returns at the size it
  // had in full screen, no WM_SIZE arrives, and the children would stay
  // where full screen put them.
  LayoutChildren();
}

void CGameDialog::ToggleFullScreen() {
  if (m_states.IsFullScreen())
    LeaveFullScreen();
  else
    EnterFullScreen();
}
