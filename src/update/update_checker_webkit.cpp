#include "update/update_checker_webkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "config/gbk_text.h"
#include "config/launcher_config.h"
#include "platform/executable.h"
#include "platform/unique_gtk.h"
#include "update/http_transfer.h"
#include "update/http_transfer_webkit.h"
#include "update/server_update_io.h"
#include "update/update_log.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

struct UpdateCheckerGtk::Shared {
  Shared() {
    g_mutex_init(&lock);
    g_cond_init(&changed);
  }
  ~Shared() {
    g_cond_clear(&changed);
    g_mutex_clear(&lock);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  // Set when the checker is made; read-only afterwards.
  UpdateRequest request;
  std::string server;
  int32_t port = 0;
  std::string agent;

  // The check is asked to stop; a blocked transfer is cancelled with it.
  HttpCancel stop;
  std::atomic<bool> ready{false};
  PreparedSwap swap;  // written by the run before `ready` is set

  // Main thread only.
  std::function<void(UpdateOutcome)> listener;

  // The worker's end, under `lock`.
  GMutex lock;
  GCond changed;
  bool ended = false;
};

namespace {

using SharedPtr = std::shared_ptr<UpdateCheckerGtk::Shared>;

// Reads up to `limit` bytes from fd into out (resized to what came).
bool ReadUpTo(int fd, size_t limit, uint8_t* out, size_t& done) {
  done = 0;
  while (done < limit) {
    const ssize_t got = ::read(fd, out + done, limit - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return true;
}

// The run's access to files, the update server, GnuTLS and the swap.
class GtkUpdateIo : public ServerUpdateIo<UpdateCheckerGtk::Shared> {
 public:
  using ServerUpdateIo::ServerUpdateIo;

  bool ReadPrefix(const std::string& path, size_t limit, std::vector<uint8_t>& out) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.resize(limit);
    size_t done = 0;
    const bool ok = ReadUpTo(fd, limit, out.data(), done);
    ::close(fd);
    out.resize(done);
    return ok;
  }

  // The allocation must not throw: a download too large for memory is simply
  // one that cannot be verified.
  bool ReadWhole(const std::string& path, std::unique_ptr<uint8_t[]>& data, size_t& size) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= kMaxExecutableDownloadBytes;
    if (ok) {
      size = static_cast<size_t>(info.st_size);
      data.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
      size_t done = 0;
      ok = data && ReadUpTo(fd, size, data.get(), done) && done == size;
    }
    ::close(fd);
    return ok;
  }

  void Remove(const std::string& path) override { ::unlink(path.c_str()); }

  bool VerifySignature(const uint8_t* data, size_t size, const std::string& publicKey,
                       const uint8_t* signature, size_t signatureSize) override {
    return VerifyUpdateSignature(data, size, publicKey, signature, signatureSize);
  }

  SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap& swap) override {
    return ::PrepareSwap(downloadPath, swap);
  }
};

struct Outcome {
  SharedPtr shared;
  UpdateOutcome outcome;
};

// On the main loop: the listener of the moment hears of the outcome.
gboolean TellListener(gpointer data) {
  std::unique_ptr<Outcome> told(static_cast<Outcome*>(data));
  // Nothing may unwind into GLib from here.
  try {
    if (told->shared->listener) told->shared->listener(told->outcome);
  } catch (...) {
  }
  return G_SOURCE_REMOVE;
}

// The prefix of this run's file names, mkstemp-style: nobody can know the
// names before the run makes them, and each is created exclusively, never
// through a name that exists (http_transfer_webkit.cpp), so a link planted
// beside the launcher is never followed. A dot keeps them out of the
// player's sight.
std::string DownloadPrefix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string prefix = ".update-";
  for (int i = 0; i < 8; ++i) prefix += kLetters[g_random_int_range(0, sizeof(kLetters) - 1)];
  return prefix + "-";
}

// The folder the launcher's executable lies in, where the downloads go (the
// swap renames within it). Empty when it cannot be named, is too long, or
// cannot be written by this process; `why` then says so (on standard error
// too: such a launcher is never updated).
std::string DownloadFolder(std::string& why) {
  const std::string exe = ExecutablePath();
  if (exe.empty()) return std::string();
  const unique_gchars folder(g_path_get_dirname(exe.c_str()));
  if (std::string(folder.get()).size() + 1 > kMaxPathBytes) return std::string();
  if (::access(folder.get(), W_OK) != 0) {
    why = std::string("the launcher's folder ") + folder.get() + " is not writable";
    std::fprintf(stderr, "launcher: no update: %s\n", why.c_str());
    return std::string();
  }
  // A file nobody may write (a package installs it so, under /usr) belongs
  // to the package manager: replacing it would go behind its back, root or
  // not, so the new version comes as a new package instead.
  struct stat info {};
  if (::stat(exe.c_str(), &info) != 0 || (info.st_mode & 0222) == 0 || ::access(exe.c_str(), W_OK) != 0) {
    why = "the launcher's file " + exe +
          " is read-only (installed from a package?); its updates come as a new package";
    std::fprintf(stderr, "launcher: no update: %s\n", why.c_str());
    return std::string();
  }
  return folder.get();
}

void RunShared(const SharedPtr& shared) {
  GtkUpdateIo io(*shared);
  UpdateRequest request = shared->request;
  request.tickText = DownloadPrefix();
  PreparedSwap swap;
  UpdateReport report;
  const UpdateOutcome outcome = RunUpdateSteps(request, io, swap, &report);
  if (outcome == UpdateOutcome::Ready) {
    shared->swap = swap;
    shared->ready = true;
  }
  AppendUpdateLog(UpdateReportText(report));
  // Once stopped, nobody is left to tell, except of a ready swap.
  unsigned int message = 0;
  if (UpdateOutcomeMessage(outcome, message) &&
      (outcome == UpdateOutcome::Ready || !shared->stop.IsCancelled())) {
    if (auto* told = new (std::nothrow) Outcome{shared, outcome}) g_idle_add(&TellListener, told);
  }
}

gpointer UpdateThreadProc(gpointer data) {
  // The worker's own reference keeps the state alive whatever the checker's
  // owner does meanwhile.
  std::unique_ptr<SharedPtr> shared(static_cast<SharedPtr*>(data));
  // Nothing may unwind out of the thread: out of memory on the way counts as
  // a check that did not happen.
  try {
    RunShared(*shared);
  } catch (...) {
  }
  UpdateCheckerGtk::Shared& s = **shared;
  g_mutex_lock(&s.lock);
  s.ended = true;
  g_cond_broadcast(&s.changed);
  g_mutex_unlock(&s.lock);
  return nullptr;
}

}  // namespace

UpdateCheckerGtk::UpdateCheckerGtk(const GlobalSettings& settings) : m_shared(std::make_shared<Shared>()) {
  Shared& s = *m_shared;
  s.request.workDir = DownloadFolder(s.request.noWorkDirWhy);
  s.request.separator = '/';
  s.request.localVersion = settings.version;
  s.request.versionPath = settings.versionUrl;
  s.request.exePath = settings.exeUrl;
  s.request.updateKey = settings.updateKey;
  s.server = settings.server;
  s.port = settings.port;
  s.agent = ApplicationName();
}

UpdateCheckerGtk::~UpdateCheckerGtk() {
  m_shared->listener = nullptr;
  RequestStop();
}

void UpdateCheckerGtk::SetListener(std::function<void(UpdateOutcome)> listener) {
  m_shared->listener = std::move(listener);
}

bool UpdateCheckerGtk::Start() {
  if (m_started) return false;
  PrepareHttpTypes();
  auto* reference = new (std::nothrow) SharedPtr(m_shared);
  if (!reference) return false;
  GThread* thread = g_thread_try_new("update", &UpdateThreadProc, reference, nullptr);
  if (!thread) {
    delete reference;
    return false;
  }
  // Nobody joins it: its end is seen through `ended`, and its state goes
  // with its last reference.
  g_thread_unref(thread);
  m_started = true;
  return true;
}

void UpdateCheckerGtk::RequestStop() { m_shared->stop.Cancel(); }

bool UpdateCheckerGtk::WaitForWorker(uint32_t timeoutMs) {
  if (!m_started) return true;
  Shared& s = *m_shared;
  const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  g_mutex_lock(&s.lock);
  while (!s.ended && g_cond_wait_until(&s.changed, &s.lock, deadline)) {
  }
  const bool ended = s.ended;
  g_mutex_unlock(&s.lock);
  return ended;
}

bool UpdateCheckerGtk::IsReady() const { return m_shared->ready.load(); }

const PreparedSwap& UpdateCheckerGtk::ReadySwap() const { return m_shared->swap; }

bool FinishUpdate(std::unique_ptr<UpdateCheckerGtk>& checker, uint32_t waitMs) {
  if (!checker) return false;
  checker->RequestStop();
  const bool swapped =
      checker->WaitForWorker(waitMs) && checker->IsReady() && StartPreparedSwap(checker->ReadySwap());
  checker.reset();
  return swapped;
}

void AbandonUpdate(std::unique_ptr<UpdateCheckerGtk>& checker, uint32_t waitMs) {
  if (!checker) return;
  checker->RequestStop();
  if (checker->WaitForWorker(waitMs) && checker->IsReady())
    ::unlink(checker->ReadySwap().downloadPath.c_str());
  checker.reset();
}
