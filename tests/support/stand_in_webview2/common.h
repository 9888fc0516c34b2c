// What the pieces of the stand-in WebView2 runtime share: counted references,
// a COM object base, the log, the events' handler lists and the queue that
// plays the runtime's asynchronous side from the caller's message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "WebView2.h"
#include "stand_in_common.h"

namespace stand_in_webview2 {

using stand_in_common::Ref;

// A COM object of one interface chain I (the most derived interface): the
// derived class names the IIDs it answers besides IUnknown. Objects start
// with one reference, which Ref::Adopt takes.
template <typename I>
class Object : public I {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || Answers(riid)) {
      *ppv = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual bool Answers(REFIID riid) const = 0;

 private:
  LONG m_refs = 1;
};

// The value of an environment variable ("" when unset).
using stand_in_common::EnvironmentValue;
using stand_in_common::FromUtf8;
using stand_in_common::ToUtf8;

// Appends one line (UTF-8) to the file named by STAND_IN_WEBVIEW2_LOG,
// opened and closed per line so that a test may read it at any moment and
// several processes may share it. Nothing without the variable.
void Log(const std::wstring& line);
// A text for the log: "text" with \" \\ \n \r \t escaped; null as null.
std::wstring Quote(const wchar_t* text);
inline std::wstring Quote(const std::wstring& text) { return Quote(text.c_str()); }
std::wstring Hex(unsigned long value);
// A string the caller frees with CoTaskMemFree, as the interfaces' getters
// hand out.
HRESULT CopyOut(const std::wstring& text, LPWSTR* out);
// JSON text of a string value: "…" with the escapes JSON needs.
std::wstring JsonString(const std::wstring& text);

// Runs task later, from the calling thread's message loop, as the runtime
// raises its events and completions (never inside the call that caused
// them). Tasks run in the order posted.
void Post(std::function<void()> task);
// The same, after at least ms milliseconds (a timer of the same thread).
void PostAfter(UINT ms, std::function<void()> task);

// The handlers registered for one event, by token. Raising copies the list
// first: a handler may add or remove handlers while it runs.
template <typename H>
class Handlers {
 public:
  HRESULT Add(H* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = ++m_next;
    m_list.emplace_back(token->value, Ref<H>(handler));
    return S_OK;
  }
  HRESULT Remove(EventRegistrationToken token) {
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
      if (it->first == token.value) {
        m_list.erase(it);
        return S_OK;
      }
    }
    return S_OK;
  }
  template <typename Sender, typename Args>
  void Raise(Sender* sender, Args* args) const {
    const auto copy = m_list;
    for (const auto& entry : copy) entry.second->Invoke(sender, args);
  }
  size_t Count() const { return m_list.size(); }
  void Clear() { m_list.clear(); }

 private:
  std::vector<std::pair<INT64, Ref<H>>> m_list;
  INT64 m_next = 0;
};

// The handlers of events the stand-in never raises: kept as the runtime
// keeps them (a host may count on the registration), never called.
class SilentHandlers {
 public:
  HRESULT Add(IUnknown* handler, EventRegistrationToken* token) { return m_handlers.Add(handler, token); }
  HRESULT Remove(EventRegistrationToken token) { return m_handlers.Remove(token); }
  void Clear() { m_handlers.Clear(); }

 private:
  Handlers<IUnknown> m_handlers;
};

}  // namespace stand_in_webview2

// Inside a class with a SilentHandlers m_silent: an event the stand-in never
// raises.
#define STAND_IN_SILENT_ADD(name, type)                                     \
  STDMETHODIMP name(type handler, EventRegistrationToken* token) override { \
    ::stand_in_webview2::Log(LogPrefix() + L"" #name L" (never raised)");   \
    return m_silent.Add(handler, token);                                    \
  }
#define STAND_IN_SILENT_REMOVE(name)                         \
  STDMETHODIMP name(EventRegistrationToken token) override { \
    ::stand_in_webview2::Log(LogPrefix() + L"" #name);       \
    return m_silent.Remove(token);                           \
  }

// Inside a class: an interface method nobody calls answers E_NOTIMPL and
// says so in the log, so that a call the stand-in does not play is seen.
#define STAND_IN_STUB(name, ...)                               \
  STDMETHODIMP name(__VA_ARGS__) override {                    \
    ::stand_in_webview2::Log(LogPrefix() + L"notimpl " #name); \
    return E_NOTIMPL;                                          \
  }
