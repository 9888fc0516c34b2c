// What an update run's access to the world is on every platform: its stop,
// and its requests to the update server through the one HTTP transfer
// (http_transfer.h). Each platform's UpdateIo derives from it and adds the
// files, the signature check and the swap.
//
// Shared is the checker's state shared with its worker: it has the server,
// port and user agent the run was started with, and the HttpCancel `stop`
// that ends the run's downloads. It must outlive the run.
#pragma once

#include <cstdint>
#include <string>

#include "update/http_transfer.h"
#include "update/update_rules.h"
#include "update/update_run.h"

template <class Shared>
class ServerUpdateIo : public UpdateIo {
 public:
  explicit ServerUpdateIo(const Shared& shared) : m_shared(shared) {}

  bool Stopped() const override { return m_shared.stop.IsCancelled(); }

  bool Fetch(const std::string& urlPath, const std::string& localPath, uint64_t maxBytes,
             FetchFailure& why) override {
    HttpFetch fetch;
    fetch.url = BuildServerUrl(m_shared.server, m_shared.port, urlPath);
    fetch.localPath = localPath;
    fetch.maxBytes = maxBytes;
    fetch.agent = m_shared.agent;
    fetch.cancel = &m_shared.stop;
    return FetchToFile(fetch, &why);
  }

 protected:
  const Shared& m_shared;
};
