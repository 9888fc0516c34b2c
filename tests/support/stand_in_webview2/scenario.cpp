/*
 * Turns the scenario text into the list of pages that the web view plays, and looks pages up by
 * URL. Parse works line by line: a page line opens a block, and the frame, loads-when and action
 * lines after it add to the latest block. Action lines are checked against one table, which gives
 * both their kind and whether the argument must be quoted. The first bad line empties the whole
 * list. FromEnvironment hands out the result as constant, so pointers from Find hold as long as
 * the scenario does.
 */
#include "scenario.h"

#include <windows.h>

#include <cwctype>

#include "common.h"

namespace stand_in_webview2 {

namespace {

using stand_in_common::ReadFileBytes;
using stand_in_common::Token;
using stand_in_common::Tokenize;

struct ActionWord {
  const wchar_t* word;
  PageAction::Kind kind;
  bool quoted;  // its argument is a "string" (else a bare URL)
};

// A new action needs a row here and a case in WebView::PlayAction.
constexpr ActionWord kActions[] = {
    {L"message", PageAction::Kind::Message, true},    {L"message-json", PageAction::Kind::MessageJson, true},
    {L"navigate", PageAction::Kind::Navigate, false}, {L"new-window", PageAction::Kind::NewWindow, false},
    {L"download", PageAction::Kind::Download, false}, {L"title", PageAction::Kind::Title, true},
};

}  // namespace

std::shared_ptr<const Scenario> Scenario::FromEnvironment() {
  return stand_in_common::ScenarioFromEnvironment<Scenario>(L"STAND_IN_WEBVIEW2_SCENARIO",
                                                            [](const std::wstring& line) { Log(line); });
}

bool Scenario::Parse(const std::string& text, std::wstring* error) {
  m_pages.clear();
  const std::wstring wide = FromUtf8(text);
  size_t start = 0;
  // With <= a last line without a line break is read too; text ending in one just yields an extra
  // empty line, which is skipped.
  for (int lineNumber = 1; start <= wide.size(); ++lineNumber) {
    size_t end = wide.find(L'\n', start);
    if (end == std::wstring::npos) end = wide.size();
    std::wstring line = wide.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();

    std::vector<Token> tokens;
    std::wstring reason;
    const auto fail = [&](const std::wstring& why) {
      *error = L"line " + std::to_wstring(lineNumber) + L": " + why;
      // Drops the pages read so far, so that a faulty scenario is never half played.
      m_pages.clear();
      return false;
    };
    if (!Tokenize(line, &tokens, &reason)) return fail(reason);
    // Only an unquoted # starts a comment; a quoted one is taken as a directive and refused as
    // unknown.
    if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == L'#')) continue;

    const std::wstring& directive = tokens[0].text;
    const size_t argc = tokens.size() - 1;
    if (directive == L"page") {
      if (argc != 1) return fail(L"page takes one URL");
      m_pages.push_back(Page{tokens[1].text, {}, {}, {}});
      continue;
    }
    if (m_pages.empty()) return fail(L"'" + directive + L"' before the first page");
    Page& page = m_pages.back();
    if (directive == L"frame") {
      if (argc != 2) return fail(L"frame takes a name and a URL");
      page.frames.push_back(PageFrame{tokens[1].text, tokens[2].text});
      continue;
    }
    if (directive == L"loads-when") {
      if (argc != 1 || tokens[1].text.empty()) return fail(L"loads-when takes a file's path");
      page.loadGate = tokens[1].text;
      continue;
    }
    const ActionWord* word = nullptr;
    for (const ActionWord& candidate : kActions) {
      if (directive == candidate.word) word = &candidate;
    }
    if (!word) return fail(L"unknown directive '" + directive + L"'");
    // Quoting must match the table: title "Home" is accepted, title Home is not, and a quoted URL
    // after navigate fails.
    if (argc != 1 || tokens[1].quoted != word->quoted) {
      return fail(directive + (word->quoted ? L" takes one \"string\"" : L" takes one URL"));
    }
    page.actions.push_back(PageAction{word->kind, tokens[1].text});
  }
  return true;
}

const Page* Scenario::Find(const std::wstring& url) const {
  // The first match wins, so a second block for the same URL is parsed but not played.
  for (const Page& page : m_pages) {
    if (page.url == url) return &page;
  }
  return nullptr;
}

}  // namespace stand_in_webview2
