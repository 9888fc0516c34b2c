#include "browser/page_links_win.h"

#include <windows.h>

#include <shellapi.h>

#include "browser/link_kind.h"
#include "browser/web_origin.h"
#include "platform/text_win.h"

namespace {

// The shell's open verb, as the skin's link buttons open their links: the
// desktop's handler of the scheme (the default browser for http and https).
void OpenWithShell(const std::wstring& url) {
  ::ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

bool PageMayLoad(const std::wstring& url, bool userInput) {
  const LinkKind kind = ClassifyLink(WideToUtf8(url));
  if (kind == LinkKind::Web || kind == LinkKind::InPage) return true;
  if (kind == LinkKind::External && userInput) OpenWithShell(url);
  return false;
}

void OpenNewWindow(const std::wstring& url, bool userInitiated) {
  if (userInitiated && IsWebLink(WideToUtf8(url))) OpenWithShell(url);
}
