#include "update/update_run.h"

#include "update/update_messages.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

namespace {

// Step 4: the signature is fetched and read (one byte more than a signature
// file may hold, so that an oversized one is seen as such), and removed
// either way: a good one has served its purpose once read. Then the
// executable's bytes must carry it, and must be the build announced now
// and newer than this one: an old signed build served again is refused.
bool VerifyDownload(const UpdateRequest& request, UpdateIo& io, const std::string& exeLocal,
                    const std::string& announcedLine) {
  const std::string sigUrlPath = request.exePath + kSignatureSuffix;
  std::string sigLocal;
  if (!BuildDownloadPath(request.workDir, request.tickText, sigUrlPath, sigLocal, request.separator))
    return false;
  const bool fetched = !io.Stopped() && io.Fetch(sigUrlPath, sigLocal, kMaxSmallDownloadBytes);
  std::vector<uint8_t> signature;
  const bool readable = fetched && io.ReadPrefix(sigLocal, kMaxSignatureFileBytes + 1, signature);
  io.Remove(sigLocal);
  if (!readable || io.Stopped()) return false;

  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  if (!io.ReadWhole(exeLocal, data, size)) return false;
  if (!io.VerifySignature(data.get(), size, request.updateKey, signature.data(), signature.size())) return false;
  return JudgeDownloadedBuild(request.localVersion, announcedLine, data.get(), size) == BuildVerdict::Install;
}

}  // namespace

UpdateOutcome RunUpdateSteps(const UpdateRequest& request, UpdateIo& io, PreparedSwap& swap) {
  std::string versionLocal;
  if (request.workDir.empty() ||
      !BuildDownloadPath(request.workDir, request.tickText, request.versionPath, versionLocal,
                         request.separator) ||
      io.Stopped() || !io.Fetch(request.versionPath, versionLocal, kMaxSmallDownloadBytes)) {
    return UpdateOutcome::VersionFetchFailed;
  }
  std::vector<uint8_t> head;
  const bool read = io.ReadPrefix(versionLocal, kVersionLineLimit, head);
  io.Remove(versionLocal);
  if (!read) return UpdateOutcome::VersionReadFailed;

  const std::string line = ReadFirstLine(reinterpret_cast<const char*>(head.data()), head.size());
  if (!IsNewerVersion(ParseVersion(request.localVersion), ParseVersion(line))) return UpdateOutcome::NotNewer;

  std::string exeLocal;
  if (!BuildDownloadPath(request.workDir, request.tickText, request.exePath, exeLocal, request.separator) ||
      io.Stopped() || !io.Fetch(request.exePath, exeLocal, kMaxExecutableDownloadBytes)) {
    return UpdateOutcome::ExeFetchFailed;
  }
  if (!VerifyDownload(request, io, exeLocal, line)) {
    io.Remove(exeLocal);
    return UpdateOutcome::SignatureFailed;
  }
  // The last point at which a stop is taken: past it, the swap is prepared
  // and stays ready.
  if (io.Stopped()) {
    io.Remove(exeLocal);
    return UpdateOutcome::Stopped;
  }
  switch (io.PrepareSwap(exeLocal, swap)) {
    case SwapPreparation::Ready:
      return UpdateOutcome::Ready;
    case SwapPreparation::NotExpressible:
    case SwapPreparation::NotWritten:
      break;
  }
  return UpdateOutcome::ScriptFailed;
}

bool UpdateOutcomeMessage(UpdateOutcome outcome, unsigned int& message) {
  switch (outcome) {
    case UpdateOutcome::VersionFetchFailed: message = WM_UPDATE_VERSION_FETCH_FAILED; return true;
    case UpdateOutcome::VersionReadFailed: message = WM_UPDATE_VERSION_READ_FAILED; return true;
    case UpdateOutcome::NotNewer: message = WM_UPDATE_NOT_NEWER; return true;
    case UpdateOutcome::ExeFetchFailed: message = WM_UPDATE_EXE_FETCH_FAILED; return true;
    case UpdateOutcome::SignatureFailed: message = WM_UPDATE_SIGNATURE_FAILED; return true;
    case UpdateOutcome::ScriptFailed: message = WM_UPDATE_SCRIPT_FAILED; return true;
    case UpdateOutcome::Ready: message = WM_UPDATE_READY; return true;
    case UpdateOutcome::Stopped: break;
  }
  return false;
}

const char* UpdateOutcomeText(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::VersionFetchFailed: return "no update: the version file could not be fetched";
    case UpdateOutcome::VersionReadFailed: return "no update: the version file is not major.minor";
    case UpdateOutcome::NotNewer: return "no update: the server announces nothing newer";
    case UpdateOutcome::ExeFetchFailed: return "no update: the new build could not be fetched";
    case UpdateOutcome::SignatureFailed:
      return "update refused: the signature does not verify or the build is not the announced newer one";
    case UpdateOutcome::Stopped: return "no update: the check was stopped";
    case UpdateOutcome::ScriptFailed: return "no update: the swap could not be prepared";
    case UpdateOutcome::Ready: return "update ready: a verified build replaces this one at exit";
  }
  return "no update";
}
