#include "skin/alpha_skin_dialog_win.h"

#include <cstring>

#include "platform/gdi_win.h"
#include "platform/startup_timeline.h"
#include "platform/unique_win.h"
#include "skin/color_key_dialog_win.h"
#include "skin/skin_rules.h"

CAlphaSkinDialog::CAlphaSkinDialog(UINT templateId, std::unique_ptr<Gdiplus::Image> image, Window* parent)
    : Dialog(templateId, parent), m_pImage(std::move(image)) {}

CAlphaSkinDialog::~CAlphaSkinDialog() {
  // The companion's window goes with ours (it is owned), while its object
  // still exists; then the object, then the picture.
  DestroyWindow();
  m_pCompanion.reset();
  m_pImage.reset();
}

int CAlphaSkinDialog::GetImageWidth() const { return m_pImage ? static_cast<int>(m_pImage->GetWidth()) : 0; }

int CAlphaSkinDialog::GetImageHeight() const {
  return m_pImage ? static_cast<int>(m_pImage->GetHeight()) : 0;
}

int CAlphaSkinDialog::OnCreate(CREATESTRUCTW* cs) {
  // Whatever the template proposes, the window gets the picture's size.
  const int width = GetImageWidth();
  const int height = GetImageHeight();

  // Centred for the outer size the picture would have with the template's
  // caption and frame, which are still on at this point.
  RECT outer{0, 0, width, height};
  ::AdjustWindowRect(&outer, GetStyle(), FALSE);
  RECT work{0, 0, 0, 0};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const SkinPoint origin = CentreOnWorkArea(outer.right - outer.left, outer.bottom - outer.top, work.left,
                                            work.top, work.right, work.bottom);

  if (Dialog::OnCreate(cs) == -1) return -1;

  m_pCompanion.reset(CreateCompanion());
  if (m_pCompanion && m_pCompanion->Create()) m_pCompanion->ShowWindow(SW_SHOW);

  ModifyStyle(WS_CAPTION, WS_POPUP);
  MoveWindow(origin.x, origin.y, width, height, TRUE);
  return 0;
}

BOOL CAlphaSkinDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  m_blend = BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  PrepareChildren();
  RenderLayered();
  MarkStartup("skin window: composed");
  return TRUE;
}

bool CAlphaSkinDialog::RenderLayered() {
  if (!m_hWnd || !m_pImage) return false;
  const int width = GetImageWidth();
  const int height = GetImageHeight();
  if (!(GetExStyle() & WS_EX_LAYERED)) ModifyStyleEx(0, WS_EX_LAYERED);

  ClientDc windowDc(m_hWnd);
  if (!windowDc) return false;
  unique_hdc memoryDc(::CreateCompatibleDC(windowDc.get()));
  if (!memoryDc) return false;
  RECT windowRect;
  GetWindowRect(&windowRect);
  POINT destination{windowRect.left, windowRect.top};

  // 32-bit bottom-up surface, all zero: fully transparent until the
  // picture is drawn source-over onto it, which leaves the premultiplied
  // colours that per-pixel-alpha blending expects.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * 4 * static_cast<DWORD>(height);
  void* bits = nullptr;
  unique_hbitmap surface(width > 0 && height > 0
                             ? ::CreateDIBSection(windowDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                             : nullptr);
  if (!surface || !bits) return false;
  std::memset(bits, 0, info.bmiHeader.biSizeImage);

  ScopedSelectObject select(memoryDc.get(), surface.get());
  {
    Gdiplus::Graphics graphics(memoryDc.get());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    graphics.DrawImage(m_pImage.get(), 0, 0, width, height);
  }
  SIZE size{width, height};
  POINT source{0, 0};
  return ::UpdateLayeredWindow(m_hWnd, windowDc.get(), &destination, &size, memoryDc.get(), &source, 0,
                               &m_blend, ULW_ALPHA) != FALSE;
}

LRESULT CAlphaSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_MOVE: {
      const LRESULT result = Default();
      // lParam: the client area's new origin in screen coordinates.
      if (m_pCompanion && m_pCompanion->m_hWnd) {
        ::SetWindowPos(m_pCompanion->m_hWnd, nullptr, static_cast<short>(LOWORD(lParam)),
                       static_cast<short>(HIWORD(lParam)), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      return result;
    }
    case WM_SIZE: {
      const LRESULT result = Default();
      // Also while minimised (0 x 0) and after the restore.
      if (m_pCompanion && m_pCompanion->m_hWnd) {
        ::SetWindowPos(m_pCompanion->m_hWnd, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                       SWP_NOMOVE | SWP_NOZORDER);
      }
      return result;
    }
    case WM_LBUTTONDOWN:
      // Any visible part of the picture not covered by a control drags the
      // window: the companion's key-coloured pixels let the click through.
      SendMessage(WM_SYSCOMMAND, SC_MOVE + 2, 0);
      return Default();
    default:
      return Dialog::WindowProc(message, wParam, lParam);
  }
}
