// What the pieces of the stand-in browser control share: the DLL's module
// handle and the count of live objects that DllCanUnloadNow reports (tests
// read it to prove that a host released everything it was given).
#pragma once

#include <ole2.h>
#include <windows.h>

#include <utility>

namespace stand_in {

extern HINSTANCE g_module;

// Every COM object of the stand-in counts itself from construction to
// destruction.
void ObjectCreated();
void ObjectDestroyed();

// A non-owning counter for the objects below: each class derives from it
// once, next to its interfaces.
class LiveObject {
 public:
  LiveObject() { ObjectCreated(); }
  ~LiveObject() { ObjectDestroyed(); }
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;
};

}  // namespace stand_in

namespace stand_in {

// A counted reference (the stand-in stays independent of the product's
// helpers on purpose: it stands for a system component).
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : m_p(p) {  // NOLINT: adds a reference, like an assignment
    if (m_p) m_p->AddRef();
  }
  Ref(const Ref& other) : Ref(other.m_p) {}
  Ref& operator=(const Ref& other) {
    Ref copy(other);
    std::swap(m_p, copy.m_p);
    return *this;
  }
  ~Ref() { reset(); }
  void reset() {
    T* old = m_p;
    m_p = nullptr;
    if (old) old->Release();
  }
  // Takes over a reference the caller owns.
  static Ref Adopt(T* p) {
    Ref r;
    r.m_p = p;
    return r;
  }
  T** out() {
    reset();
    return &m_p;
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

}  // namespace stand_in
