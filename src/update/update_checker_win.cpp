#include "update/update_checker_win.h"

#include <atomic>
#include <new>
#include <vector>

#include "platform/thread_win.h"
#include "update/http_transfer.h"
#include "update/server_update_io.h"
#include "update/update_log.h"
#include "update/update_messages.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

struct UpdateChecker::Shared {
  // Set when the checker is made; read-only afterwards.
  UpdateRequest request;
  std::string server;
  int32_t port = 0;
  const void* id = nullptr;  // the checker's address, posted as wParam; never followed
  // Written before Start only.
  HWND notifyWindow = nullptr;

  std::string agent;
  HttpCancel stop;  // the check is asked to stop; its downloads give up
  std::atomic<bool> ready{false};
  PreparedSwap swap;  // written by the run before `ready` is set
};

namespace {

unique_hfile OpenForReading(const std::string& path) {
  return unique_hfile(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The run's access to files, the update server, BCrypt and the swap.
class WinUpdateIo : public ServerUpdateIo<UpdateChecker::Shared> {
 public:
  using ServerUpdateIo::ServerUpdateIo;

  bool ReadPrefix(const std::string& path, size_t limit, std::vector<uint8_t>& out) override {
    unique_hfile file = OpenForReading(path);
    if (!file) return false;
    out.resize(limit);
    size_t done = 0;
    while (done < limit) {
      DWORD read = 0;
      if (!::ReadFile(file.get(), out.data() + done, static_cast<DWORD>(limit - done), &read, nullptr))
        return false;
      if (read == 0) break;
      done += read;
    }
    out.resize(done);
    return true;
  }

  // The allocation must not throw: a download too large for memory is
  // simply one that cannot be verified.
  bool ReadWhole(const std::string& path, std::unique_ptr<uint8_t[]>& data, size_t& size) override {
    unique_hfile file = OpenForReading(path);
    LARGE_INTEGER length{};
    if (!file || !::GetFileSizeEx(file.get(), &length) || length.QuadPart < 0 ||
        static_cast<unsigned long long>(length.QuadPart) > kMaxExecutableDownloadBytes) {
      return false;
    }
    size = static_cast<size_t>(length.QuadPart);
    data.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (!data) return false;
    size_t done = 0;
    while (done < size) {
      const size_t left = size - done;
      const DWORD piece = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
      DWORD read = 0;
      if (!::ReadFile(file.get(), data.get() + done, piece, &read, nullptr) || read == 0) return false;
      done += read;
    }
    return true;
  }

  void Remove(const std::string& path) override { ::DeleteFileA(path.c_str()); }

  bool VerifySignature(const uint8_t* data, size_t size, const std::string& publicKey,
                       const uint8_t* signature, size_t signatureSize) override {
    return VerifyUpdateSignature(data, size, publicKey, signature, signatureSize);
  }

  SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap& swap) override {
    return ::PrepareSwap(downloadPath, swap);
  }
};

UpdateOutcome RunShared(UpdateChecker::Shared& shared) {
  WinUpdateIo io(shared);
  UpdateRequest request = shared.request;
  request.tickText = TickCountText(::GetTickCount());
  PreparedSwap swap;
  UpdateReport report;
  const UpdateOutcome outcome = RunUpdateSteps(request, io, swap, &report);
  if (outcome == UpdateOutcome::Ready) {
    shared.swap = swap;
    shared.ready = true;
  }
  AppendUpdateLog(UpdateReportText(report));
  // Once stopped, nobody is left to tell, except of a ready swap: the login
  // window, if it is still open, closes on it; otherwise the application
  // finds the state at its end. A window that is gone by now makes the post
  // fail, which is fine.
  unsigned int message = 0;
  if (UpdateOutcomeMessage(outcome, message) &&
      (outcome == UpdateOutcome::Ready || !shared.stop.IsCancelled())) {
    ::PostMessageA(shared.notifyWindow, message, reinterpret_cast<WPARAM>(shared.id), 0);
  }
  return outcome;
}

struct WorkerStart {
  std::shared_ptr<UpdateChecker::Shared> shared;
};

unsigned UpdateThreadProc(void* param) {
  // The worker's own reference keeps the state alive whatever the checker's
  // owner does meanwhile.
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(param));
  // Nothing may unwind out of the thread: out of memory on the way counts
  // as a check that did not happen.
  try {
    RunShared(*start->shared);
  } catch (...) {
  }
  return 0;
}

}  // namespace

UpdateChecker::UpdateChecker(HWND notifyWindow, const std::string& localVersion, const std::string& server,
                             int32_t port, const std::string& versionPath, const std::string& exePath,
                             const std::string& updateKey)
    : m_shared(std::make_shared<Shared>()) {
  Shared& s = *m_shared;
  // The directory first: it is where this check's files go, whatever the
  // process does with its current directory later.
  char dir[kMaxPathBytes] = "";
  const DWORD length = ::GetCurrentDirectoryA(kMaxPathBytes, dir);
  if (length != 0 && length < kMaxPathBytes) s.request.workDir.assign(dir, length);
  s.request.localVersion = localVersion;
  s.request.versionPath = versionPath;
  s.request.exePath = exePath;
  s.request.updateKey = updateKey;
  s.server = server;
  s.port = port;
  s.agent = ApplicationName();
  s.id = this;
  s.notifyWindow = notifyWindow;
}

UpdateChecker::~UpdateChecker() { m_shared->stop.Cancel(); }

void UpdateChecker::SetNotifyWindow(HWND window) { m_shared->notifyWindow = window; }

bool UpdateChecker::Start() {
  if (m_thread) return false;
  auto* start = new (std::nothrow) WorkerStart{m_shared};
  if (start && BeginJoinableThread(&UpdateThreadProc, start, THREAD_PRIORITY_NORMAL, m_thread)) return true;
  delete start;
  return false;
}

UpdateOutcome UpdateChecker::Run() { return RunShared(*m_shared); }

void UpdateChecker::RequestStop() { m_shared->stop.Cancel(); }

bool UpdateChecker::WaitForWorker(DWORD timeoutMs) {
  if (!m_thread) return true;
  if (::WaitForSingleObject(m_thread.get(), timeoutMs) != WAIT_OBJECT_0) return false;
  m_thread.reset();
  return true;
}

bool UpdateChecker::IsReady() const { return m_shared->ready.load(); }

const PreparedSwap& UpdateChecker::ReadySwap() const { return m_shared->swap; }

const std::string& UpdateChecker::WorkingDirectory() const { return m_shared->request.workDir; }

bool FinishUpdate(std::unique_ptr<UpdateChecker>& checker, DWORD waitMs) {
  if (!checker) return false;
  checker->RequestStop();
  // A worker still running (a download blocked in the network) keeps its
  // state until it ends; the process's end will see to the thread.
  const bool swapped =
      checker->WaitForWorker(waitMs) && checker->IsReady() && StartPreparedSwap(checker->ReadySwap());
  checker.reset();
  return swapped;
}
