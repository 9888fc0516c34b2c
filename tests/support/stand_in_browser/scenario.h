// The scenario a test gives the stand-in browser control (file named by the
// environment variable STAND_IN_BROWSER_SCENARIO; format in README.md), and
// the log it writes (file named by STAND_IN_BROWSER_LOG).
#pragma once

#include <ole2.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace stand_in {

// An argument of a call into window.external: a string ("text") or an
// integer, which arrives as VT_I4 as script numbers do.
struct ScriptValue {
  bool isString = true;
  std::wstring text;
  LONG number = 0;
};

struct PageFunction {
  enum class Result { Nothing, Text, Fails };
  std::wstring name;
  Result result = Result::Nothing;
  std::wstring text;  // Result::Text
};

struct PageAction {
  enum class Kind {
    Navigate,
    CallExternal,
    DropFile,
    Print,
    KeepExternal,
    CallKeptExternal,
    NewWindow,     // window.open: NewWindow3
    OldNewWindow,  // window.open on a control older than NewWindow3: NewWindow2 only
    Alert,
    Confirm,
  };
  Kind kind = Kind::Navigate;
  // Navigate, DropFile, NewWindow, OldNewWindow: the URL; CallExternal,
  // CallKeptExternal: the method name; Alert, Confirm: the message
  std::wstring target;
  std::vector<ScriptValue> args;
};

struct PageFrame {
  std::wstring name;
  std::wstring url;
};

struct Page {
  std::wstring url;
  std::vector<PageFrame> frames;
  std::vector<PageFunction> functions;
  std::vector<PageAction> actions;
  std::vector<PageAction> clickActions;  // on-click: run while a click on the control is handled
  DWORD loadDelayMs = 0;                 // loads-after: the page loads this long after it was committed
  std::wstring loadGate;  // loads-when: ... and not before this file exists (a test's go-ahead)
};

class Scenario {
 public:
  // Reads the file named by STAND_IN_BROWSER_SCENARIO. No variable: an empty
  // scenario (every page is blank). A file that cannot be read or parsed
  // gives an empty scenario too, and a "scenario-error" line in the log.
  static std::shared_ptr<const Scenario> FromEnvironment();

  // Parses UTF-8 text; false (with the line's number and reason in error)
  // on the first malformed line.
  bool Parse(const std::string& text, std::wstring* error);

  // The page of exactly this URL, or null: a page the scenario does not
  // mention loads with nothing in it.
  const Page* Find(const std::wstring& url) const;

 private:
  std::vector<Page> m_pages;
};

// Appends one line (UTF-8) to the log. The file is opened and closed per
// line, so a test can read it at any moment and several processes can share
// it. Does nothing without STAND_IN_BROWSER_LOG.
void Log(const std::wstring& line);

// "0x%08lx", as statuses and flags are written in the log.
std::wstring Hex(unsigned long value);

// Script-value text for the log: "text" with \" and \\ escaped, integers in
// decimal, other types as <vt=N>.
std::wstring FormatVariant(const VARIANT& value);
// "name(arg, arg)" from DISPPARAMS (whose arguments are in reverse order).
std::wstring FormatCall(const std::wstring& name, const DISPPARAMS* params);

}  // namespace stand_in
