// The identity report's sources in the Windows client: the first adapter's
// hardware address (GetAdaptersInfo), the external-address lookup on a
// worker (address_lookup_win.h) whose end is posted back to the window, and
// the page's text in the OEM code page the payloads are read in.
#include <iphlpapi.h>

#include <vector>

#include "config/gbk_text.h"
#include "game/game_dialog_win.h"
#include "platform/executable.h"

bool CGameDialog::ToOemText(const std::u16string& text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(CP_OEMCP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return ::WideCharToMultiByte(CP_OEMCP, 0, wide, length, &out[0], n, nullptr, nullptr) == n;
}

void CGameDialog::Start(const std::string& url, AddressLookupListener& listener) {
  m_lookupListener = &listener;
  m_addressLookup.Start(url, ExecutableStem(ExecutableFileName()), m_hWnd, kAddressLookupDoneMessage);
  // No worker could be started: the answer is there at once.
  if (m_addressLookup.GetState() == AddressLookup::State::Done)
    listener.OnLookupDone(m_addressLookup.Result(), m_addressLookup.Address());
}

void CGameDialog::OnAddressLookupDone() {
  if (m_addressLookup.Finish() && m_lookupListener)
    m_lookupListener->OnLookupDone(m_addressLookup.Result(), m_addressLookup.Address());
}

bool CGameDialog::FirstAdapterAddress(uint8_t address[6]) {
  ULONG size = 0;
  if (::GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return false;
  std::vector<uint8_t> buffer(size, 0);
  auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (::GetAdaptersInfo(adapters, &size) != NO_ERROR) return false;
  for (int i = 0; i < 6; ++i) address[i] = adapters->Address[i];
  return true;
}
