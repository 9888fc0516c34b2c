// Shared by the browser tests: the stand-in control's environment (a
// scenario and a log file per test), a host dialog with an event sink map,
// a recording window.external object, and resource counts for leak checks.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/web_ui_controller_win.h"

#include "platform/dialog_win.h"
#include "platform/event_sink_win.h"

constexpr UINT kMappedId = 150;    // the control id the host dialog's sink map names
constexpr UINT kUnmappedId = 151;  // a second browser the map does not name

// Registers the stand-in beside this executable under CLSID_WebBrowser
// (HKCR, which Wine keeps machine-wide); false with a reason on failure.
bool RegisterStandInBrowser(std::wstring* error);
// The stand-in's DllCanUnloadNow: S_OK when none of its objects is alive.
// E_FAIL when it is not loaded.
HRESULT StandInCanUnload();

// A scenario file and a log file for the stand-in, named to it through its
// environment variables for as long as the object lives.
class StandInFiles {
 public:
  StandInFiles();
  ~StandInFiles();
  StandInFiles(const StandInFiles&) = delete;
  StandInFiles& operator=(const StandInFiles&) = delete;

  // Read by the next control created.
  void SetScenario(const std::string& text);
  std::vector<std::string> Lines() const;
  bool Has(const std::string& line) const;
  // Pumps this thread's messages until the log holds line.
  bool WaitFor(const std::string& line, DWORD timeoutMs = 5000) const;

 private:
  std::wstring m_scenario;
  std::wstring m_log;
};

// A page's event as the host dialog saw it.
struct HostEvent {
  std::string name;  // "BeforeNavigate2" or "DocumentComplete"
  std::string url;
  IDispatch* pDisp;  // not held: compare only
};

class HostDialog : public Dialog, public EventSinkOwner {
 public:
  HostDialog();

  // Key processing as our dialogs do it: their own filter first (here,
  // optionally, the game window's: F1 to F12 are consumed), then the
  // hosted controls' accelerators, then the dialog keyboard navigation.
  BOOL PreTranslateMessage(MSG* msg) override;
  bool dropFunctionKeys = false;

  void OnBeforeNavigate2(IDispatch* pDisp, VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                         VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);
  void OnDocumentComplete(IDispatch* pDisp, VARIANT* url);

  std::vector<HostEvent> events;
  std::string cancelUrl;  // BeforeNavigate2 of this URL is cancelled
};

// window.external for tests: GetIDsOfNames gives JsCallClient dispatch id
// 100 and every other name E_NOTIMPL; Invoke records the call as
// name(args) in the stand-in's notation. Never frees itself (like the
// product's script objects).
class RecordingExternal : public IDispatch {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override;

  long refs = 1;
  std::vector<std::string> calls;
};

// window.external for the documents of a browser under test: with a shared
// object, that one for every document (with a reference each, nothing
// recorded); without, a RecordingExternal of its own for each document,
// kept with the URL it was made for.
class RecordingProvider : public ExternalProvider {
 public:
  explicit RecordingProvider(RecordingExternal* shared = nullptr) : m_shared(shared) {}
  IDispatch* ExternalForDocument(const std::wstring& documentUrl) override;
  // The last external made for url, or null.
  RecordingExternal* For(const std::string& url) const;

  struct Made {
    std::string url;
    std::unique_ptr<RecordingExternal> external;
  };
  std::vector<Made> made;

 private:
  RecordingExternal* m_shared;
};

// Text of a VARIANT (by value or by reference) holding a BSTR, as UTF-8;
// "<vt=N>" for anything else.
std::string VariantText(const VARIANT* value);

struct ResourceUse {
  size_t kernelHandles;  // counted by probing: Wine's GetProcessHandleCount answers 0
  size_t windows;        // this thread's windows, message-only ones included
  size_t heapBytes;      // busy bytes in all heaps of the process
};
ResourceUse MeasureResources();
