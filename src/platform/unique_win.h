// Move-only owners of Win32 handles.
//
// Every owner is one instantiation of unique_any_t over a traits type that
// names the handle type, its "empty" value(s) and the function that frees it.
// The owner frees the handle exactly once: on reset, on assignment over it, or
// when it goes out of scope; release() hands the handle back without freeing
// it. Copying is deleted so that two owners can never free the same handle.
#pragma once

#include <windows.h>

#include <wininet.h>

#include <utility>

namespace unique_detail {

// Handles whose only empty value is null (most of Win32).
template <typename T, auto CloseFn>
struct NullTraits {
  using pointer = T;
  static pointer Invalid() noexcept { return nullptr; }
  static bool IsValid(pointer h) noexcept { return h != nullptr; }
  static void Close(pointer h) noexcept { CloseFn(h); }
};

// Kernel handles: functions disagree on the failure value (CreateFile gives
// INVALID_HANDLE_VALUE, CreateEvent gives null), so both count as empty and
// neither is ever passed to CloseHandle. EmptyValue is what an empty owner
// holds and what get() then returns, matching the API the type is meant for.
template <bool InvalidIsEmptyValue>
struct KernelTraits {
  using pointer = HANDLE;
  static pointer Invalid() noexcept { return InvalidIsEmptyValue ? INVALID_HANDLE_VALUE : nullptr; }
  static bool IsValid(pointer h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(pointer h) noexcept { ::CloseHandle(h); }
};

}  // namespace unique_detail

template <typename Traits>
class unique_any_t {
 public:
  using pointer = typename Traits::pointer;

  unique_any_t() noexcept : m_h(Traits::Invalid()) {}
  explicit unique_any_t(pointer h) noexcept : m_h(h) {}
  ~unique_any_t() { reset(); }

  unique_any_t(const unique_any_t&) = delete;
  unique_any_t& operator=(const unique_any_t&) = delete;

  unique_any_t(unique_any_t&& other) noexcept : m_h(other.release()) {}
  unique_any_t& operator=(unique_any_t&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  pointer get() const noexcept { return m_h; }
  bool is_valid() const noexcept { return Traits::IsValid(m_h); }
  explicit operator bool() const noexcept { return is_valid(); }

  // Frees the current handle (if any) and takes ownership of h.
  void reset(pointer h = Traits::Invalid()) noexcept {
    pointer old = m_h;
    m_h = h;
    if (Traits::IsValid(old) && old != h) Traits::Close(old);
  }

  // Gives up ownership without freeing.
  [[nodiscard]] pointer release() noexcept {
    pointer h = m_h;
    m_h = Traits::Invalid();
    return h;
  }

  // For out-parameters: frees the current handle and exposes the slot.
  pointer* addressof() noexcept {
    reset();
    return &m_h;
  }

  void swap(unique_any_t& other) noexcept { std::swap(m_h, other.m_h); }

 private:
  pointer m_h;
};

template <typename T, auto CloseFn>
using unique_any = unique_any_t<unique_detail::NullTraits<T, CloseFn>>;

// Windows are destroyed, not closed: only for windows this thread created.
using unique_hwnd = unique_any<HWND, &::DestroyWindow>;
// Memory DCs from CreateCompatibleDC/CreateDC; DCs from GetDC belong to
// ClientDc (gdi_win.h) because they must be released, not deleted.
using unique_hdc = unique_any<HDC, &::DeleteDC>;
using unique_hbitmap = unique_any<HBITMAP, &::DeleteObject>;
using unique_hfont = unique_any<HFONT, &::DeleteObject>;
using unique_hbrush = unique_any<HBRUSH, &::DeleteObject>;
using unique_hrgn = unique_any<HRGN, &::DeleteObject>;
using unique_hgdiobj = unique_any<HGDIOBJ, &::DeleteObject>;
using unique_hmenu = unique_any<HMENU, &::DestroyMenu>;
using unique_hicon = unique_any<HICON, &::DestroyIcon>;
using unique_hinternet = unique_any<HINTERNET, &::InternetCloseHandle>;
using unique_hkey = unique_any<HKEY, &::RegCloseKey>;
using unique_view = unique_any<void*, &::UnmapViewOfFile>;
// Kernel objects whose creator reports failure with null (events, threads,
// mappings, processes).
using unique_handle = unique_any_t<unique_detail::KernelTraits<false>>;
// Files from CreateFile, which reports failure with INVALID_HANDLE_VALUE.
using unique_hfile = unique_any_t<unique_detail::KernelTraits<true>>;
