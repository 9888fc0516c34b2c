// The external-address lookup of the identity report, off the window's
// thread.
//
// The lookup page is someone else's server: it may be slow, unreachable or
// hold the connection open without answering. The request therefore runs on
// a worker thread with connect, send and receive timeouts and an overall
// limit, and the window learns of the end through a posted message, so the
// game keeps painting and answering its page meanwhile.
//
// The job is shared between the window and the worker (shared_ptr): the
// worker writes the result and then posts; a window that is gone by then
// makes the post fail and the job goes with the worker's reference. Nothing
// of the window is touched from the worker.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

// Timeouts of the lookup request, in milliseconds.
constexpr DWORD kLookupStepTimeoutMs = 5000;  // connect, send, each receive
constexpr DWORD kLookupTotalLimitMs = 10000;  // reading the whole page

// Reads the lookup page at url (agent: the user-agent text) with the
// timeouts above and parses it: kLookupOk with the address, or
// kLookupUnreachable / kLookupNoAddress. Blocks its thread.
int LookUpExternalIp(const std::string& url, const std::string& agent, std::string& address);

class AddressLookup {
 public:
  enum class State { Idle, Running, Done };

  AddressLookup() = default;
  AddressLookup(const AddressLookup&) = delete;
  AddressLookup& operator=(const AddressLookup&) = delete;

  // Starts the one lookup of this object on a worker thread, which posts
  // `message` (wParam 0, lParam 0) to notify when it ends. Only from Idle;
  // when no thread can be started the lookup is Done at once with
  // kLookupUnreachable.
  void Start(const std::string& url, const std::string& agent, HWND notify, UINT message);
  // On that message: takes the worker's result over. True when it did (the
  // lookup is Done now); false for a message that was not ours to take.
  bool Finish();

  State GetState() const { return m_state; }
  // Valid once Done: kLookupOk and the address, or a failure code.
  int Result() const { return m_result; }
  const std::string& Address() const { return m_address; }

  struct Job;  // shared with the worker; defined with it

 private:
  State m_state = State::Idle;
  std::shared_ptr<Job> m_job;
  int m_result = 0;
  std::string m_address;
};
