// Scoped start-ups of the libraries a thread or the process must start
// before use and stop after: COM, OLE and GDI+. Each guard starts its library
// when constructed and stops it when destroyed, only if the start worked
// (COM and OLE count S_FALSE, "already started on this thread", as working:
// it must be balanced too). Copying is deleted: one start, one stop.
#pragma once

#include <windows.h>

#include <ole2.h>
// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <gdiplus.h>
#include <objidl.h>

// COM or OLE on the calling thread for as long as the object lives.
template <HRESULT(WINAPI* Start)(LPVOID), void(WINAPI* Stop)()>
class ScopedApartment {
 public:
  ScopedApartment() : m_ok(SUCCEEDED(Start(nullptr))) {}
  ~ScopedApartment() {
    if (m_ok) Stop();
  }
  ScopedApartment(const ScopedApartment&) = delete;
  ScopedApartment& operator=(const ScopedApartment&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool m_ok;
};

// COM, apartment-threaded.
using ScopedCom = ScopedApartment<&::CoInitialize, &::CoUninitialize>;
// OLE, which hosting a control in place needs (COM alone is not enough):
// on each thread that hosts controls, before the first one.
using ScopedOle = ScopedApartment<&::OleInitialize, &::OleUninitialize>;

// GDI+ with the structure's defaults (version 1, no debug callback, its own
// background thread). Every GDI+ object must be gone before the guard is.
class ScopedGdiplus {
 public:
  ScopedGdiplus() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
  }
  ~ScopedGdiplus() {
    if (m_token) Gdiplus::GdiplusShutdown(m_token);
  }
  ScopedGdiplus(const ScopedGdiplus&) = delete;
  ScopedGdiplus& operator=(const ScopedGdiplus&) = delete;
  bool ok() const { return m_token != 0; }

 private:
  ULONG_PTR m_token = 0;
};
