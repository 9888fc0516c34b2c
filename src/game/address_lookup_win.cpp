#include "game/address_lookup_win.h"

#include <wininet.h>

#include <atomic>
#include <new>

#include "game/script_commands.h"
#include "platform/thread_win.h"
#include "platform/unique_win.h"

namespace {

// A lookup page is a line or two; a larger answer is not what we asked for.
constexpr size_t kMaxLookupPage = 64 * 1024;

void SetTimeouts(HINTERNET handle) {
  DWORD ms = kLookupStepTimeoutMs;
  ::InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &ms, sizeof ms);
  ::InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &ms, sizeof ms);
  ::InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
  DWORD retries = 1;
  ::InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
}

}  // namespace

int LookUpExternalIp(const std::string& url, const std::string& agent, std::string& address) {
  address.clear();
  // The request is built step by step rather than with InternetOpenUrl, so
  // that the timeouts sit on the connection and the request handles
  // themselves: not every WinInet hands the root handle's down to them.
  char host[256] = "";
  char path[2048] = "";
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  parts.dwExtraInfoLength = 1;  // the query stays part of the path
  if (!::InternetCrackUrlA(url.c_str(), 0, 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
    return kLookupUnreachable;
  std::string object = path;
  if (parts.lpszExtraInfo && parts.dwExtraInfoLength > 0)
    object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (object.empty()) object = "/";

  unique_hinternet session(::InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return kLookupUnreachable;
  SetTimeouts(session.get());
  unique_hinternet connection(
      ::InternetConnectA(session.get(), host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return kLookupUnreachable;
  SetTimeouts(connection.get());
  // Always from the network: a cached answer may name an address we had.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  unique_hinternet page(
      ::HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0));
  if (!page) return kLookupUnreachable;
  SetTimeouts(page.get());
  if (!::HttpSendRequestA(page.get(), nullptr, 0, nullptr, 0)) return kLookupUnreachable;

  const DWORD start = ::GetTickCount();
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  // A server that trickles its answer byte by byte gets the overall limit.
  while (text.size() < kMaxLookupPage && ::GetTickCount() - start < kLookupTotalLimitMs &&
         ::InternetReadFile(page.get(), chunk, sizeof chunk, &got) && got > 0)
    text.append(chunk, got);
  // Handles close request first, session last (members destroyed in
  // reverse order of declaration).
  return ParseLookupPage(text, address);
}

struct AddressLookup::Job {
  // Set before the worker starts; read-only afterwards.
  std::string url;
  std::string agent;
  HWND notify = nullptr;
  UINT message = 0;
  // Written by the worker before `done` is set and the message posted.
  int result = kLookupUnreachable;
  std::string address;
  std::atomic<bool> done{false};
};

namespace {

struct WorkerStart {
  std::shared_ptr<AddressLookup::Job> job;
};

unsigned LookupThread(void* param) {
  // The worker's own reference keeps the job alive whatever the window does.
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(param));
  auto& job = *start->job;
  // An exception must not end the process from a worker: out of memory
  // counts as an unreachable page.
  try {
    job.result = LookUpExternalIp(job.url, job.agent, job.address);
  } catch (...) {
    job.address.clear();
    job.result = kLookupUnreachable;
  }
  job.done.store(true, std::memory_order_release);
  ::PostMessageW(job.notify, job.message, 0, 0);
  return 0;
}

}  // namespace

void AddressLookup::Start(const std::string& url, const std::string& agent, HWND notify, UINT message) {
  if (m_state != State::Idle) return;
  auto job = std::make_shared<Job>();
  job->url = url;
  job->agent = agent;
  job->notify = notify;
  job->message = message;
  auto* start = new (std::nothrow) WorkerStart{job};
  if (start && BeginThread(&LookupThread, start, THREAD_PRIORITY_NORMAL)) {
    m_job = std::move(job);
    m_state = State::Running;
    return;
  }
  delete start;
  m_result = kLookupUnreachable;
  m_state = State::Done;
}

bool AddressLookup::Finish() {
  if (m_state != State::Running || !m_job || !m_job->done.load(std::memory_order_acquire)) return false;
  m_result = m_job->result;
  m_address = m_job->address;
  m_job.reset();
  m_state = State::Done;
  return true;
}
