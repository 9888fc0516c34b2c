// One COM object per WebView2 handler interface, over a function object: the
// SDK's handlers are all IUnknown plus one Invoke, and without WRL (which
// mingw lacks) this template is the whole of what they need. The object
// owns its reference count; nothing thrown by the function leaves Invoke.
#pragma once

#include <windows.h>

#include <new>
#include <utility>

// The function object's type is the template's own (no std::function):
// each handler is one small class, which keeps launcher.exe small.
template <class Interface, const IID& kIid, class... Args>
struct WebView2Handler {
  template <class F>
  class Object final : public Interface {
   public:
    explicit Object(F f) : m_f(std::move(f)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      if (!out) return E_POINTER;
      if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
      }
      *out = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
      const ULONG left = ::InterlockedDecrement(&m_refs);
      if (left == 0) delete this;
      return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
      try {
        return m_f(args...);
      } catch (...) {
        return E_UNEXPECTED;
      }
    }

   private:
    ~Object() = default;
    F m_f;
    LONG m_refs = 1;
  };

  // A new handler with one reference, the caller's; null without memory.
  template <class F>
  static Interface* Make(F f) {
    return new (std::nothrow) Object<F>(std::move(f));
  }
};
