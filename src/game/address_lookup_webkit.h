// The identity report's sources in the Linux client: the first network
// adapter's hardware address (getifaddrs) and the external-address lookup,
// an asynchronous request on the window's main loop (libsoup) with the
// Windows client's timeouts, so the game keeps painting and answering
// meanwhile.
#pragma once

#include "game/game_view.h"

struct AddressLookupJob;

class AddressLookupGtk final : public ExternalAddressLookup, public HardwareAddressSource {
 public:
  AddressLookupGtk() = default;
  // A request still running is cancelled; its end finds nobody.
  ~AddressLookupGtk();
  AddressLookupGtk(const AddressLookupGtk&) = delete;
  AddressLookupGtk& operator=(const AddressLookupGtk&) = delete;

  void Start(const std::string& url, AddressLookupListener& listener) override;
  bool FirstAdapterAddress(uint8_t address[6]) override;

 private:
  friend struct AddressLookupJob;
  AddressLookupJob* m_job = nullptr;
};
