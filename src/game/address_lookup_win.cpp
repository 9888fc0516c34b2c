#include "game/address_lookup_win.h"

#include <atomic>
#include <new>

#include "game/script_commands.h"
#include "platform/http_request_win.h"
#include "platform/thread_win.h"

namespace {

// A lookup page is a line or two; a larger answer is not what we asked for.
constexpr size_t kMaxLookupPage = 64 * 1024;

}  // namespace

int LookUpExternalIp(const std::string& url, const std::string& agent, std::string& address) {
  address.clear();
  HttpRequestOptions options;
  options.agent = agent;
  options.connectMs = kLookupStepTimeoutMs;
  options.receiveMs = kLookupStepTimeoutMs;
  options.connectRetries = 1;
  // Always from the network: a cached answer may name an address we had.
  options.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  options.allowHttps = true;
  HttpRequest page;
  if (!page.Send(url, options)) return kLookupUnreachable;

  const DWORD start = ::GetTickCount();
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  // A server that trickles its answer byte by byte gets the overall limit.
  while (text.size() < kMaxLookupPage && ::GetTickCount() - start < kLookupTotalLimitMs &&
         page.Read(chunk, sizeof chunk, got) && got > 0)
    text.append(chunk, got);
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
