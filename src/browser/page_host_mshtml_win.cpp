#include "browser/page_host_mshtml_win.h"

#include <wininet.h>

#include <string>
#include <vector>

namespace {

std::u16string Utf16Of(const std::wstring& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace

MshtmlPageHost::~MshtmlPageHost() {
  // From here on no page call reaches the listener.
  Close();
  m_browser.DestroyControl();
  // Documents may still hold external objects; theirs is a bridge to nowhere.
  if (m_bridge) m_bridge->Release();
}

void MshtmlPageHost::Close() {
  if (m_bridge) m_bridge->Detach();
  m_events = nullptr;
}

bool MshtmlPageHost::Create(Window* parent, UINT id, DWORD style, const RECT& rect, PageHostEvents& events,
                            PageKind kind) {
  m_events = &events;
  if (kind == PageKind::Game && !m_bridge) m_bridge = ScriptBridge::Create(events);
  if (!m_browser.Create("", style, rect, parent, id)) return false;
  m_browser.Navigate("about:blank");
  m_browser.AttachUIController(FALSE);
  m_browser.SetNavigationListener(this);
  // An address the listener takes (the login page's hand-off marker) is its
  // to judge, not the rule for schemes the control cannot show.
  m_browser.SetOwnLink(
      [](const std::wstring& url, void* self) {
        PageHostEvents* events = static_cast<MshtmlPageHost*>(self)->m_events;
        return events && events->TakesAddress(
                             std::u16string(reinterpret_cast<const char16_t*>(url.data()), url.size()));
      },
      this);
  if (kind == PageKind::Login) return true;
  m_browser.SetExternalProvider(m_bridge);
  m_browser.SetSilent(TRUE);
  return true;
}

void MshtmlPageHost::Navigate(const GbkText& url) { m_browser.Navigate(url.c_str()); }

std::u16string MshtmlPageHost::TopUrl() {
  ComPtr<IDispatch> document = m_browser.GetDocument();
  return Utf16Of(DocumentUrlOf(document.get()));
}

void MshtmlPageHost::Place(const PageArea& area) {
  if (m_browser.m_hWnd) m_browser.MoveWindow(area.left, area.top, area.width, area.height, TRUE);
}

void MshtmlPageHost::Show(bool shown) {
  if (m_browser.m_hWnd) m_browser.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void MshtmlPageHost::RedrawNow() {
  if (m_browser.m_hWnd)
    ::RedrawWindow(m_browser.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

bool MshtmlPageHost::CallFunction(const char* name, const std::vector<GbkText>& args) {
  if (args.size() > kMaxPageArguments) return false;
  // The document shown now: the one whose address the caller judged.
  ComPtr<IDispatch> document = m_browser.GetDocument();
  if (!document || !m_pageScript.AttachDocument(document.get())) return false;
  // CPageScript takes one text with ':' between the arguments, which hold
  // none and are never empty, and splits it in place.
  std::vector<char> text;
  for (const GbkText& arg : args) {
    if (!text.empty()) text.push_back(':');
    text.insert(text.end(), arg.bytes.begin(), arg.bytes.end());
  }
  text.push_back('\0');
  return m_pageScript.CallScriptFunction(name, nullptr, text.data());
}

void MshtmlPageHost::ClearBrowsingData() {
  DWORD size = 0;
  if (::FindFirstUrlCacheEntryA(nullptr, nullptr, &size) || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return;
  std::vector<char> buffer(size);
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
  HANDLE find = ::FindFirstUrlCacheEntryA(nullptr, entry, &size);
  if (!find) return;
  ::DeleteUrlCacheEntryA(entry->lpszSourceUrlName);
  for (;;) {
    size = static_cast<DWORD>(buffer.size());
    entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    if (::FindNextUrlCacheEntryA(find, entry, &size)) {
      ::DeleteUrlCacheEntryA(entry->lpszSourceUrlName);
    } else if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      buffer.assign(size, 0);  // the same entry is read again with room for it
    } else {
      break;
    }
  }
  ::FindCloseUrlCache(find);
}

bool MshtmlPageHost::OnBeforeNavigate(bool top, const std::wstring& url,
                                      const std::wstring& frameDocumentUrl) {
  // The control has no rule of its own for addresses that are no pages:
  // every one comes here, and TakesAddress is never asked.
  return !m_events || m_events->OnNavigating(top ? FrameKind::Top : FrameKind::Frame, Utf16Of(url),
                                             Utf16Of(frameDocumentUrl));
}

void MshtmlPageHost::OnDocumentComplete(bool top, const std::wstring& url) {
  if (m_events) m_events->OnDocumentComplete(top ? FrameKind::Top : FrameKind::Frame, Utf16Of(url));
}
