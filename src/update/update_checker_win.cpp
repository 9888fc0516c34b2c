#include "update/update_checker_win.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/thread_win.h"
#include "update/http_transfer.h"
#include "update/update_messages.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

namespace {

unique_hfile OpenForReading(const std::string& path) {
  return unique_hfile(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Up to `limit` bytes from the start of the file (fewer at its end).
bool ReadPrefix(HANDLE file, size_t limit, std::vector<uint8_t>& out) {
  out.resize(limit);
  size_t done = 0;
  while (done < limit) {
    DWORD read = 0;
    if (!::ReadFile(file, out.data() + done, static_cast<DWORD>(limit - done), &read, nullptr)) return false;
    if (read == 0) break;
    done += read;
  }
  out.resize(done);
  return true;
}

// The whole file in a buffer of its own. The allocation must not throw: a
// download too large for memory is simply one that cannot be verified.
bool ReadWholeFile(const std::string& path, std::unique_ptr<uint8_t[]>& data, size_t& size) {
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

unsigned UpdateThreadProc(void* param) {
  static_cast<UpdateChecker*>(param)->Run();
  return 0;
}

}  // namespace

UpdateChecker::UpdateChecker(HWND notifyWindow, const std::string& localVersion, const std::string& server,
                             int32_t port, const std::string& versionPath, const std::string& exePath,
                             const std::string& updateKey)
    : m_port(port), m_notifyWindow(notifyWindow) {
  // The directory first: it is where this check's files go, whatever the
  // process does with its current directory later.
  char dir[kMaxPathBytes] = "";
  const DWORD length = ::GetCurrentDirectoryA(kMaxPathBytes, dir);
  if (length != 0 && length < kMaxPathBytes) m_workDir.assign(dir, length);
  m_versionPath = versionPath;
  m_exePath = exePath;
  m_server = server;
  m_localVersion = localVersion;
  m_updateKey = updateKey;
}

bool UpdateChecker::Start() {
  if (m_thread) return false;
  return BeginJoinableThread(&UpdateThreadProc, this, THREAD_PRIORITY_NORMAL, m_thread);
}

bool UpdateChecker::WaitForWorker(DWORD timeoutMs) {
  if (!m_thread) return true;
  if (::WaitForSingleObject(m_thread.get(), timeoutMs) != WAIT_OBJECT_0) return false;
  m_thread.reset();
  return true;
}

void UpdateChecker::Post(unsigned int message) const {
  // Once stopped, nobody is left to tell. A window that is gone by now makes
  // this fail, which is fine: the application reads the state instead.
  if (Stopped()) return;
  ::PostMessageA(m_notifyWindow, message, reinterpret_cast<WPARAM>(this), 0);
}

bool UpdateChecker::Fetch(const std::string& urlPath, const std::string& localPath, uint64_t sizeLimit) const {
  if (Stopped()) return false;
  HttpDownloader downloader;
  downloader.SetTarget(BuildServerUrl(m_server, m_port, urlPath), localPath);
  downloader.SetSizeLimit(sizeLimit);
  downloader.SetCancelFlag(&m_stop);
  return downloader.Download();
}

bool UpdateChecker::VerifyDownload(const std::string& tickText, const std::string& exeLocalPath,
                                   const std::string& announcedLine) const {
  const std::string sigUrlPath = m_exePath + kSignatureSuffix;
  std::string sigLocalPath;
  if (!BuildDownloadPath(m_workDir, tickText, sigUrlPath, sigLocalPath)) return false;
  const bool fetched = Fetch(sigUrlPath, sigLocalPath, kMaxSmallDownloadBytes);

  // One byte more than a signature file may hold, so that an oversized one
  // is seen as such instead of being read cut short.
  std::vector<uint8_t> signature;
  bool readable = false;
  if (fetched) {
    unique_hfile file = OpenForReading(sigLocalPath);
    readable = file && ReadPrefix(file.get(), kMaxSignatureFileBytes + 1, signature);
  }
  // The signature file is never kept: a good one has served its purpose
  // once read.
  ::DeleteFileA(sigLocalPath.c_str());
  if (!readable || Stopped()) return false;

  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  if (!ReadWholeFile(exeLocalPath, data, size)) return false;
  if (!VerifyUpdateSignature(data.get(), size, m_updateKey, signature.data(), signature.size())) return false;
  // Signed by the operator, but it must also be the build announced now, and
  // newer than this one: an old signed build served again is refused.
  return JudgeDownloadedBuild(m_localVersion, announcedLine, data.get(), size) == BuildVerdict::Install;
}

void UpdateChecker::Run() {
  const std::string tickText = TickCountText(::GetTickCount());

  std::string versionLocal;
  if (m_workDir.empty() || !BuildDownloadPath(m_workDir, tickText, m_versionPath, versionLocal) ||
      !Fetch(m_versionPath, versionLocal, kMaxSmallDownloadBytes)) {
    Post(WM_UPDATE_VERSION_FETCH_FAILED);
    return;
  }

  std::vector<uint8_t> head;
  {
    unique_hfile file = OpenForReading(versionLocal);
    if (!file || !ReadPrefix(file.get(), kVersionLineLimit, head)) {
      file.reset();
      ::DeleteFileA(versionLocal.c_str());
      Post(WM_UPDATE_VERSION_READ_FAILED);
      return;
    }
  }
  ::DeleteFileA(versionLocal.c_str());

  const std::string line = ReadFirstLine(reinterpret_cast<const char*>(head.data()), head.size());
  if (!IsNewerVersion(ParseVersion(m_localVersion), ParseVersion(line))) {
    Post(WM_UPDATE_NOT_NEWER);
    return;
  }

  std::string exeLocal;
  if (!BuildDownloadPath(m_workDir, tickText, m_exePath, exeLocal) ||
      !Fetch(m_exePath, exeLocal, kMaxExecutableDownloadBytes)) {
    Post(WM_UPDATE_EXE_FETCH_FAILED);
    return;
  }

  if (!VerifyDownload(tickText, exeLocal, line)) {
    ::DeleteFileA(exeLocal.c_str());
    Post(WM_UPDATE_SIGNATURE_FAILED);
    return;
  }
  // The last point at which a stop is taken: past it, the swap is prepared
  // and stays ready.
  if (Stopped()) {
    ::DeleteFileA(exeLocal.c_str());
    return;
  }

  PreparedSwap swap;
  switch (PrepareSwap(exeLocal, swap)) {
    case SwapPreparation::Ready:
      m_swap = swap;
      m_ready = true;
      // Posted unconditionally: the login window, if it is still open,
      // closes on it; otherwise the application finds the state at its end.
      ::PostMessageA(m_notifyWindow, WM_UPDATE_READY, reinterpret_cast<WPARAM>(this), 0);
      return;
    case SwapPreparation::NotExpressible:
    case SwapPreparation::NotWritten:
      Post(WM_UPDATE_SCRIPT_FAILED);
      return;
  }
}

bool FinishUpdate(std::unique_ptr<UpdateChecker>& checker, DWORD waitMs) {
  if (!checker) return false;
  checker->RequestStop();
  if (!checker->WaitForWorker(waitMs)) {
    // Still running (a download blocked in the network): it reads this
    // object until it ends, which the process's end will see to.
    static_cast<void>(checker.release());
    return false;
  }
  const bool swapped = checker->IsReady() && StartPreparedSwap(checker->ReadySwap());
  checker.reset();
  return swapped;
}
