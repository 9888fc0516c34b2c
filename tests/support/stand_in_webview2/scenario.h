// The pages the stand-in WebView2 runtime plays (file named by the
// environment variable STAND_IN_WEBVIEW2_SCENARIO; format in README.md).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace stand_in_webview2 {

struct PageAction {
  enum class Kind { Message, MessageJson, Navigate, NewWindow, Download, Title };
  Kind kind = Kind::Message;
  std::wstring text;  // the URL, the message, the JSON or the title
};

struct PageFrame {
  std::wstring name;
  std::wstring url;
};

struct Page {
  std::wstring url;
  std::vector<PageFrame> frames;
  std::vector<PageAction> actions;
  std::wstring loadGate;  // loads-when: the actions wait until this file exists
};

class Scenario {
 public:
  // Reads the file named by STAND_IN_WEBVIEW2_SCENARIO. No variable: every
  // page is empty. A file that cannot be read or parsed gives an empty
  // scenario and a "scenario-error" line in the log.
  static std::shared_ptr<const Scenario> FromEnvironment();

  // Parses UTF-8 text; false, with the line's number and the reason in
  // error, on the first malformed line.
  bool Parse(const std::string& text, std::wstring* error);

  // The page of exactly this URL, or null (a page without a block is empty).
  const Page* Find(const std::wstring& url) const;

 private:
  std::vector<Page> m_pages;
};

}  // namespace stand_in_webview2
