// A counted reference to a COM object: AddRef when a reference is copied or
// adopted with Copy, Release when it is dropped. Moving transfers the
// reference without touching the count.
#pragma once

#include <unknwn.h>

#include <utility>

template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Adds a reference: the caller keeps its own.
  explicit ComPtr(T* p) noexcept : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ~ComPtr() { reset(); }

  ComPtr(const ComPtr& other) noexcept : ComPtr(other.m_p) {}
  ComPtr& operator=(const ComPtr& other) noexcept {
    if (this != &other) {
      T* old = m_p;
      m_p = other.m_p;
      if (m_p) m_p->AddRef();
      if (old) old->Release();
    }
    return *this;
  }
  ComPtr(ComPtr&& other) noexcept : m_p(other.release()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) attach(other.release());
    return *this;
  }

  // Takes over a reference the caller already owns (no AddRef).
  static ComPtr Adopt(T* p) noexcept {
    ComPtr r;
    r.m_p = p;
    return r;
  }

  T* get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }

  void reset() noexcept {
    T* old = m_p;
    m_p = nullptr;
    if (old) old->Release();
  }
  // Releases the current reference and takes over p's (no AddRef).
  void attach(T* p) noexcept {
    T* old = m_p;
    m_p = p;
    if (old && old != p) old->Release();
  }
  // Hands the reference to the caller.
  [[nodiscard]] T* release() noexcept {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  // For out-parameters (QueryInterface, CoCreateInstance): drops the current
  // reference and exposes the slot.
  T** addressof() noexcept {
    reset();
    return &m_p;
  }
  // Hands out an extra reference, e.g. to return through an out-parameter.
  T* copy() const noexcept {
    if (m_p) m_p->AddRef();
    return m_p;
  }

  // QueryInterface; an empty pointer when this one is empty or the object
  // does not implement the interface.
  template <typename U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const noexcept {
    out->reset();
    if (!m_p) return E_POINTER;
    return m_p->QueryInterface(iid, reinterpret_cast<void**>(out->addressof()));
  }
  template <typename U>
  HRESULT As(ComPtr<U>* out) const noexcept {
    return As(__uuidof(U), out);
  }
  template <typename U>
  ComPtr<U> As() const noexcept {
    ComPtr<U> r;
    As(__uuidof(U), &r);
    return r;
  }

 private:
  T* m_p = nullptr;
};
