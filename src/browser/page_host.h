// The seam between a window's portable controller and the engine that shows
// its page: one PageHost per page area, one PageHostEvents listener.
//
// An engine is one file of its own behind this interface: the system's web
// browser control (page_host_mshtml_win.h), WebKitGTK (page_host_webkit.h);
// Microsoft's WebView2 or WKWebView would be one more. What the pages may do
// is decided above the seam, in the core, identically for every engine: which
// documents the bridge answers (BridgePolicy, web_origin.h), the hand-off,
// the reply format. A host only reports faithfully and carries out.
//
// The contract every host keeps:
// - Text: addresses arrive as the engine reports them, in UTF-16 (a UTF-8
//   engine converts once, in its host); what the controller sends (the start
//   address, a page function's arguments) is GbkText, converted by the host.
// - Bridge calls are bound to their document. window.external.JsCallClient
//   is defined in every document (top and frames) by the host; a call
//   reports the URL of the document the function was made for, never the
//   URL its frame shows at the time of the call, and a call from a document
//   that has since been replaced is never reported with another document's
//   URL. (WebKitGTK's web process drops such calls; the system control runs
//   no script of a replaced document, and an external object another
//   document kept still speaks only for the one it was made for.) The
//   controller judges that URL; the host never does.
// - Arguments are data both ways: the bridge's arguments arrive decoded
//   (ScriptArg), a page function gets its arguments as strings, never
//   spliced into script source.
// - Events come on the window's thread, from the engine's own callbacks:
//   a listener must not run a modal loop inside them (post first) and must
//   not throw; a host catches anything that would unwind into the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/text_kinds.h"

// One argument of a bridge call, as the engine delivered it. The types the
// bridge tells apart: VT_INT, VT_UINT, VT_BSTR and everything else (VT_I4,
// which script numbers arrive as on the system control, included; the other
// engines deliver strings and Other).
enum class ScriptArgKind { Integer, Unsigned, String, Other };

struct ScriptArg {
  ScriptArgKind kind = ScriptArgKind::Other;
  uint32_t bits = 0;    // Integer, Unsigned: the 32-bit value
  std::u16string text;  // String: the UTF-16 text (a null BSTR is empty)
};

// Where a navigation happens. Unknown where the engine cannot say (WebKitGTK
// decides policy without naming the frame).
enum class FrameKind { Top, Frame, Unknown };

// A page area in its parent window's client coordinates.
struct PageArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class PageHostEvents {
 public:
  // A navigation of the top document or of a frame is about to begin
  // (BeforeNavigate2, decide-policy, NavigationStarting): false cancels it.
  // fromDocument: the document the navigation comes from, where the engine
  // says: a frame's own document before it navigates (the system control),
  // the document that started it (WebKitGTK, from the request's Referer);
  // empty for the top document and where the engine does not say. An engine
  // that cannot place a navigation when it decides (Unknown) reports the top
  // document's once more, as Top, when its load starts or is redirected;
  // false then stops that load.
  virtual bool OnNavigating(FrameKind frame, const std::u16string& url,
                            const std::u16string& fromDocument) = 0;
  // url is no page but an address the listener takes from a navigation
  // itself (the login's hand-off marker): a host with a rule of its own for
  // such addresses (to the desktop after a click, or nowhere; link_kind.h)
  // leaves this one to OnNavigating. Asked before OnNavigating, where the
  // host has such a rule.
  virtual bool TakesAddress(const std::u16string& url) = 0;
  // A document has finished loading (DocumentComplete, load finished).
  virtual void OnDocumentComplete(FrameKind frame, const std::u16string& url) = 0;
  // window.external.JsCallClient(args...) of the document at documentUrl
  // (the document the function was made for). args in script order.
  virtual void OnBridgeCall(const std::u16string& documentUrl, const std::vector<ScriptArg>& args) = 0;
  // The page asks for its own full screen (enter) or leaves it: true lets
  // the engine go on, false refuses. Engines without it never ask.
  virtual bool OnPageFullScreen(bool enter) = 0;

 protected:
  ~PageHostEvents() = default;
};

class PageHost {
 public:
  virtual ~PageHost() = default;

  // Starts loading url in the top document; the page loads later.
  virtual void Navigate(const GbkText& url) = 0;
  // The address of the top document shown now (empty before the first).
  virtual std::u16string TopUrl() = 0;
  // Places and shows or hides the page area; RedrawNow repaints it at once.
  virtual void Place(const PageArea& area) = 0;
  virtual void Show(bool shown) = 0;
  virtual void RedrawNow() = 0;
  // Calls the global function `name` (ASCII) of the top document with
  // string arguments, at most kMaxPageArguments. False when it could not be
  // called (no document, no such function, too many arguments); a host
  // that calls asynchronously answers whether the call was sent.
  static constexpr size_t kMaxPageArguments = 8;
  virtual bool CallFunction(const char* name, const std::vector<GbkText>& args) = 0;
  // Empties what the engine keeps of the pages: caches and cookies (the
  // pages' own storage stays). Failures go unreported.
  virtual void ClearBrowsingData() = 0;
};
