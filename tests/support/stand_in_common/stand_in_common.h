// What the tests' two stand-ins for system components (the browser control,
// tests/support/stand_in_browser, and the WebView2 runtime,
// tests/support/stand_in_webview2) share: a counted COM reference, text
// conversions, and the reading of their scenario files. Independent of the
// product's helpers on purpose: the stand-ins stand for the system.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stand_in_common {

// A counted reference.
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
  // Takes over a reference the caller owns (a new object's first one).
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

// The variable's value; empty when it is not set.
std::wstring EnvironmentValue(const wchar_t* name);
std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);
// The whole file, shared for reading and writing with whoever writes it.
bool ReadFileBytes(const std::wstring& path, std::string* out);

// One word of a scenario line: bare, or a quoted string that may hold
// blanks, with \" and \\ as its only escapes.
struct Token {
  std::wstring text;
  bool quoted = false;
};
bool Tokenize(const std::wstring& line, std::vector<Token>* tokens, std::wstring* error);

// The scenario the file named by `variable` holds (Scenario::Parse); an
// empty one when no file is named, it cannot be read or it does not parse,
// the reason given to log as a "scenario-error" line.
template <class Scenario, class LogLine>
std::shared_ptr<const Scenario> ScenarioFromEnvironment(const wchar_t* variable, LogLine log) {
  auto scenario = std::make_shared<Scenario>();
  const std::wstring path = EnvironmentValue(variable);
  if (path.empty()) return scenario;
  std::string text;
  std::wstring error;
  if (!ReadFileBytes(path, &text)) {
    error = L"cannot read the file";
  } else if (!scenario->Parse(text, &error)) {
    scenario = std::make_shared<Scenario>();
  }
  if (!error.empty()) log(L"scenario-error " + path + L": " + error);
  return scenario;
}

}  // namespace stand_in_common
