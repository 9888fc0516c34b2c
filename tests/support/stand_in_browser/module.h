// What the pieces of the stand-in browser control share: the DLL's module
// handle and the count of live objects that DllCanUnloadNow reports (tests
// read it to prove that a host released everything it was given).
#pragma once

#include "stand_in_common.h"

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

using stand_in_common::Ref;

}  // namespace stand_in
