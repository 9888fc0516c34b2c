/*
 * Turns scenario text into Page records, finds a page by its URL, and formats and appends log
 * lines. Parse works line by line: a page line opens a page, and the directives after it fill that
 * page until the next one. Window, dialog and on-click directives are tried in ParseEventAction
 * first; what it does not know falls through to the chain of comparisons in Parse. The first bad
 * line discards every page, so a scenario is either whole or empty. Log keeps no state between
 * calls.
 */
#include "scenario.h"

#include "stand_in_common.h"

#include <cwchar>
#include <cwctype>

namespace stand_in {

namespace {

using stand_in_common::EnvironmentValue;
using stand_in_common::FromUtf8;
using stand_in_common::ReadFileBytes;
using stand_in_common::Token;
using stand_in_common::Tokenize;
using stand_in_common::ToUtf8;

// Accepts a decimal integer only when the whole token is used up: "-5" gives -5, while "12ms"
// stops at the m and "0x10" at the x, and both fail. *out is written only on success.
bool ParseInteger(const std::wstring& text, LONG* out) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  const long value = wcstol(text.c_str(), &end, 10);
  if (*end != L'\0') return false;
  *out = static_cast<LONG>(value);
  return true;
}

}  // namespace

// The template does the reading and falls back to an empty scenario; the lambda sends its
// "scenario-error" line to this control's own log.
std::shared_ptr<const Scenario> Scenario::FromEnvironment() {
  return stand_in_common::ScenarioFromEnvironment<Scenario>(L"STAND_IN_BROWSER_SCENARIO",
                                                            [](const std::wstring& line) { Log(line); });
}

// The directives of new windows and script dialogs, alone or after
// "on-click" (tokens from `first` on). False with the reason when the line
// is malformed; `known` false when the directive is none of these.
bool ParseEventAction(const std::vector<Token>& tokens, size_t first, PageAction* action, bool* known,
                      std::wstring* reason) {
  *known = true;
  const std::wstring& directive = tokens[first].text;
  // The count of words after the directive, whether or not "on-click" precedes it: for on-click
  // alert "Hi" first is 1, so 3 - 1 - 1 gives 1.
  const size_t argc = tokens.size() - first - 1;
  // Only the on-click form is taken here. A plain navigate has first == 0, ends as not known, and
  // is handled by Parse's own navigate branch.
  if (directive == L"navigate" && first > 0) {
    action->kind = PageAction::Kind::Navigate;
  } else if (directive == L"new-window") {
    action->kind = PageAction::Kind::NewWindow;
  } else if (directive == L"old-new-window") {
    action->kind = PageAction::Kind::OldNewWindow;
  } else if (directive == L"alert" || directive == L"confirm") {
    action->kind = directive == L"alert" ? PageAction::Kind::Alert : PageAction::Kind::Confirm;
    // A message must be quoted, even a single word, so a bare word after alert or confirm is
    // rejected.
    if (argc != 1 || !tokens[first + 1].quoted) {
      *reason = directive + L" takes one \"message\"";
      return false;
    }
  } else {
    *known = false;
    // Not an error: true with *known false tells Parse to try its other directives.
    return true;
  }
  if (argc != 1) {
    *reason = directive + L" takes one URL";
    return false;
  }
  action->target = tokens[first + 1].text;
  return true;
}

bool Scenario::Parse(const std::string& text, std::wstring* error) {
  // Pages are replaced, not added to, when the same object parses again.
  m_pages.clear();
  const std::wstring wide = FromUtf8(text);
  size_t start = 0;
  // The <= lets the loop visit the empty piece after a final newline, or an empty text, once.
  // start becomes end + 1, which passes size() after the last line and ends the loop.
  for (int lineNumber = 1; start <= wide.size(); ++lineNumber) {
    size_t end = wide.find(L'\n', start);
    if (end == std::wstring::npos) end = wide.size();
    const std::wstring line = wide.substr(start, end - start);
    start = end + 1;

    std::vector<Token> tokens;
    std::wstring reason;
    // Prefixes the line number and drops the pages already read, then returns false so that
    // callers can write return fail(...).
    const auto fail = [&](const std::wstring& why) {
      *error = L"line " + std::to_wstring(lineNumber) + L": " + why;
      m_pages.clear();
      return false;
    };
    if (!Tokenize(line, &tokens, &reason)) return fail(reason);
    // A comment needs a bare # at the start of its first word; a quoted "#..." is a directive like
    // any other. A bare token holds at least one character, so text[0] exists.
    if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == L'#')) continue;

    const std::wstring& directive = tokens[0].text;
    const size_t argc = tokens.size() - 1;
    if (directive == L"page") {
      if (argc != 1) return fail(L"page takes one URL");
      // The initializers follow the order of Page's fields, so a field added or moved in the
      // struct must be matched here.
      m_pages.push_back(Page{tokens[1].text, {}, {}, {}, {}, 0, {}});
      continue;
    }
    if (m_pages.empty()) return fail(L"'" + directive + L"' before the first page");
    // Stays valid for the rest of this pass, because m_pages grows only in the page branch, which
    // has already continued.
    Page& page = m_pages.back();
    const bool onClick = directive == L"on-click";
    if (onClick && argc == 0) return fail(L"on-click takes a directive");
    PageAction event;
    bool known = false;
    // With on-click the real directive is the second token, hence the index 1.
    if (!ParseEventAction(tokens, onClick ? 1 : 0, &event, &known, &reason)) return fail(reason);
    if (known) {
      (onClick ? page.clickActions : page.actions).push_back(std::move(event));
      continue;
    }
    // Reached when the word after on-click is not an event action; without this check the branches
    // below would compare "on-click" itself and report it as unknown.
    if (onClick) return fail(L"on-click takes navigate, new-window, old-new-window, alert or confirm");
    if (directive == L"frame") {
      if (argc != 2) return fail(L"frame takes a name and a URL");
      page.frames.push_back(PageFrame{tokens[1].text, tokens[2].text});
    } else if (directive == L"function") {
      if (argc < 1) return fail(L"function takes a name");
      PageFunction function;
      function.name = tokens[1].text;
      if (argc == 1) {
        function.result = PageFunction::Result::Nothing;
      } else if (argc == 2 && tokens[2].text == L"fails") {
        function.result = PageFunction::Result::Fails;
      } else if (argc == 3 && tokens[2].text == L"returns" && tokens[3].quoted) {
        // The quotes are required, so returns "" gives an empty text result, which differs from
        // Result::Nothing.
        function.result = PageFunction::Result::Text;
        function.text = tokens[3].text;
      } else {
        return fail(L"function NAME [fails | returns \"TEXT\"]");
      }
      page.functions.push_back(std::move(function));
    } else if (directive == L"keep-external") {
      if (argc != 0) return fail(L"keep-external takes nothing");
      PageAction action;
      action.kind = PageAction::Kind::KeepExternal;
      page.actions.push_back(std::move(action));
    } else if (directive == L"external" || directive == L"kept-external") {
      if (argc < 1) return fail(directive + L" takes a method name");
      PageAction action;
      action.kind =
          directive == L"external" ? PageAction::Kind::CallExternal : PageAction::Kind::CallKeptExternal;
      action.target = tokens[1].text;
      // Arguments start after the directive and the method name. external Foo "5" 5 yields two
      // values: the string 5 and the integer 5, told apart only by the quotes.
      for (size_t i = 2; i < tokens.size(); ++i) {
        ScriptValue value;
        value.isString = tokens[i].quoted;
        value.text = tokens[i].text;
        if (!value.isString && !ParseInteger(tokens[i].text, &value.number)) {
          return fail(L"an argument is a \"string\" or an integer: " + tokens[i].text);
        }
        action.args.push_back(std::move(value));
      }
      page.actions.push_back(std::move(action));
    } else if (directive == L"loads-after") {
      LONG ms = 0;
      // The sign is checked before the cast to DWORD, where -1 would turn into a huge delay.
      if (argc != 1 || !ParseInteger(tokens[1].text, &ms) || ms < 0)
        return fail(L"loads-after takes milliseconds");
      page.loadDelayMs = static_cast<DWORD>(ms);
    } else if (directive == L"loads-when") {
      if (argc != 1 || tokens[1].text.empty()) return fail(L"loads-when takes a file's path");
      page.loadGate = tokens[1].text;
    } else if (directive == L"navigate") {
      if (argc != 1) return fail(L"navigate takes one URL");
      PageAction action;
      action.kind = PageAction::Kind::Navigate;
      action.target = tokens[1].text;
      page.actions.push_back(std::move(action));
    } else if (directive == L"print") {
      if (argc != 0) return fail(L"print takes nothing");
      PageAction action;
      action.kind = PageAction::Kind::Print;
      page.actions.push_back(std::move(action));
    } else if (directive == L"drop-file") {
      if (argc != 1) return fail(L"drop-file takes one URL");
      PageAction action;
      action.kind = PageAction::Kind::DropFile;
      action.target = tokens[1].text;
      page.actions.push_back(std::move(action));
    } else {
      return fail(L"unknown directive '" + directive + L"'");
    }
  }
  return true;
}

// An exact, case-sensitive comparison; when two pages have the same URL the first one wins. The
// pointer leads into m_pages, so it lasts only as long as this scenario and until another Parse.
const Page* Scenario::Find(const std::wstring& url) const {
  for (const Page& page : m_pages) {
    if (page.url == url) return &page;
  }
  return nullptr;
}

void Log(const std::wstring& line) {
  const std::wstring path = EnvironmentValue(L"STAND_IN_BROWSER_LOG");
  if (path.empty()) return;
  // Append access without general write access makes each write land at the file's current end,
  // even when another process wrote in between. OPEN_ALWAYS creates the file on first use.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // Text and newline go out in a single WriteFile, so lines from several writers are not split at
  // the newline.
  const std::string bytes = ToUtf8(line) + "\n";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::wstring Hex(unsigned long value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08lx", value);
  return text;
}

std::wstring FormatVariant(const VARIANT& value) {
  const VARIANT* v = &value;
  // Looks through one level of by-reference VARIANT, so such an argument is printed as the value
  // it refers to.
  if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
  switch (V_VT(v)) {
    case VT_BSTR: {
      std::wstring out = L"\"";
      const BSTR s = V_BSTR(v);
      // Uses the BSTR's stored length, so embedded nulls are kept; a null BSTR prints as "".
      for (UINT i = 0, n = s ? SysStringLen(s) : 0; i < n; ++i) {
        if (s[i] == L'"' || s[i] == L'\\') out.push_back(L'\\');
        out.push_back(s[i]);
      }
      return out + L"\"";
    }
    case VT_I4:
      return std::to_wstring(V_I4(v));
    case VT_INT:
      return std::to_wstring(V_INT(v));
    case VT_UINT:
      return std::to_wstring(V_UINT(v));
    case VT_BOOL:
      return V_BOOL(v) ? L"true" : L"false";
    case VT_EMPTY:
      return L"empty";
    default:
      // Covers by-reference types other than VARIANT too: VT_BYREF | VT_BOOL is 16384 + 11 and
      // prints as <vt=16395>.
      return L"<vt=" + std::to_wstring(V_VT(v)) + L">";
  }
}

std::wstring FormatCall(const std::wstring& name, const DISPPARAMS* params) {
  std::wstring out = name + L"(";
  const UINT count = params ? params->cArgs : 0;
  for (UINT i = 0; i < count; ++i) {
    if (i) out += L", ";
    // With three arguments, i = 0 reads rgvarg[2], the first one the caller wrote. Null params
    // leave count at 0 and give "name()".
    out += FormatVariant(params->rgvarg[count - 1 - i]);
  }
  return out + L")";
}

}  // namespace stand_in
