// CPageScript: calls a function of the script of the page shown in a
// browser control, by name, with text arguments.
//
// The arguments are one text in which ':' separates them (see
// script_arguments.h): "5:abc,def" calls name("5", "abc,def"). Every
// argument reaches the function as a string. At most kMaxArguments; a text
// with more is refused (CallScriptFunction returns false, the function is
// not called, the text is left as it was).
//
// Not thread-safe: the argument storage belongs to the object, so calls on
// one object must not overlap; all come from its window's thread.
#pragma once

#include <mshtml.h>

#include "platform/com_ptr_win.h"

class CPageScript {
 public:
  static constexpr int kMaxArguments = 8;

  CPageScript() noexcept;
  virtual ~CPageScript();
  CPageScript(const CPageScript&) = delete;
  CPageScript& operator=(const CPageScript&) = delete;

  // Binds to a document (as read from the browser's Document property).
  // Null: false, and an earlier binding stays. A pDisp that is not an HTML
  // document: false, and no document is bound any more.
  bool AttachDocument(IDispatch* pDisp);

  // The bound document's script object; false without a document.
  bool GetScriptDispatch(ComPtr<IDispatch>* script);

  // Calls the page function name (system code page) with the arguments in
  // args (system code page; split in place: the ':' after each argument
  // becomes '\0', so a caller that needs the text afterwards passes a copy).
  // result (may be null) receives a copy of the function's return value; it
  // must be initialised, as for VariantCopy. False when there is no
  // document, the page has no such function, the call fails (a script error
  // included), there are more than kMaxArguments arguments, or memory runs
  // out. No argument string outlives the call.
  bool CallScriptFunction(const char* name, VARIANT* result, char* args);

 private:
  void ClearArguments();

  ComPtr<IHTMLDocument2> m_document;
  VARIANT m_args[kMaxArguments];  // the current call's arguments, last first; all VT_EMPTY between calls
};
