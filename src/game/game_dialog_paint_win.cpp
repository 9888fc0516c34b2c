// CGameDialog::OnPaint: the frame pieces, then the buttons and the title
// text on top. Drawn straight onto the window's paint DC: the pieces never
// overlap, so there is nothing to gain from an off-screen buffer.
#include "game/game_dialog_win.h"

#include "game/game_geometry.h"
#include "platform/gdi_win.h"

void CGameDialog::OnPaint() {
  PaintDc dc(m_hWnd);
  if (!dc) return;
  RECT client{};
  GetClientRect(&client);

  if (::IsIconic(m_hWnd)) {
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
    const Point at = CenteredIconOrigin(Size{client.right, client.bottom},
                                        Size{::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)});
    ::DrawIcon(dc.get(), at.x, at.y, m_icon);
    return;
  }

  const PaintPlan plan = ComputePaintPlan(Size{client.right, client.bottom}, m_states.Mode(), m_frame);
  unique_hdc memory(::CreateCompatibleDC(dc.get()));
  if (!memory) return;
  for (const PaintStep& step : plan.steps) {
    if (step.piece < 1 || step.piece > kFramePieceCount) continue;
    const PieceBitmap& piece = m_pieces[static_cast<size_t>(step.piece - 1)];
    if (!piece.bitmap) continue;
    ScopedSelectObject select(memory.get(), piece.bitmap.get());
    ::StretchBlt(dc.get(), step.dest.left, step.dest.top, step.dest.Width(), step.dest.Height(), memory.get(),
                 0, 0, piece.width, piece.height, SRCCOPY);
  }
  if (!plan.drawTitle) return;

  for (const auto& button : m_buttons)
    ::RedrawWindow(button->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ::SetBkMode(dc.get(), TRANSPARENT);
  ::SetTextColor(dc.get(), m_titleColor);
  ScopedSelectObject font(dc.get(), m_titleFont.get());
  ::TextOutA(dc.get(), m_titleOrigin.x, m_titleOrigin.y, m_titleText.c_str(),
             static_cast<int>(m_titleText.size()));
}
