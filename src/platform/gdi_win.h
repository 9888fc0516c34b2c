// Scoped GDI state: device contexts that must be given back (not deleted)
// and objects selected into a DC that must be deselected before they are
// freed. Each type restores exactly what it took, in its destructor.
#pragma once

#include <windows.h>

// SelectObject undone on scope exit. Declare it after the owner of the
// selected object so that the object is deselected before it is freed.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ obj) noexcept
      : m_dc(dc), m_old(dc && obj ? ::SelectObject(dc, obj) : nullptr) {}
  ~ScopedSelectObject() {
    if (m_old && m_old != HGDI_ERROR) ::SelectObject(m_dc, m_old);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

  // What was selected before (null if the selection failed).
  HGDIOBJ previous() const noexcept { return m_old == HGDI_ERROR ? nullptr : m_old; }

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// GetDC/ReleaseDC. A null window gives the screen's DC.
class ClientDc {
 public:
  explicit ClientDc(HWND hwnd) noexcept : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
  ~ClientDc() {
    if (m_dc) ::ReleaseDC(m_hwnd, m_dc);
  }
  ClientDc(const ClientDc&) = delete;
  ClientDc& operator=(const ClientDc&) = delete;

  HDC get() const noexcept { return m_dc; }
  explicit operator bool() const noexcept { return m_dc != nullptr; }

 private:
  HWND m_hwnd;
  HDC m_dc;
};

// BeginPaint/EndPaint, for WM_PAINT handlers only. EndPaint validates the
// update region even when nothing was drawn.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) noexcept : m_hwnd(hwnd), m_ps{}, m_dc(::BeginPaint(hwnd, &m_ps)) {}
  ~PaintDc() {
    if (m_dc) ::EndPaint(m_hwnd, &m_ps);
  }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;

  HDC get() const noexcept { return m_dc; }
  const PAINTSTRUCT& paint() const noexcept { return m_ps; }
  explicit operator bool() const noexcept { return m_dc != nullptr; }

 private:
  HWND m_hwnd;
  PAINTSTRUCT m_ps;
  HDC m_dc;
};
