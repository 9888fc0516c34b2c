#include "update/update_run.h"

#include "config/launcher_config.h"
#include "update/update_messages.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

namespace {

UpdateOutcome End(UpdateReport& report, UpdateOutcome outcome, UpdateReason reason) {
  report.outcome = outcome;
  report.reason = reason;
  return outcome;
}

bool Fetch(UpdateIo& io, const std::string& urlPath, const std::string& localPath, uint64_t maxBytes,
           UpdateReport& report) {
  report.urlPath = urlPath;
  report.fetch = FetchFailure{};
  if (io.Stopped()) {
    report.fetch.error = FetchError::Cancelled;
    return false;
  }
  return io.Fetch(urlPath, localPath, maxBytes, report.fetch);
}

// Step 4: the signature is fetched and read (one byte more than a signature
// file may hold, so that an oversized one is seen as such), and removed
// either way: a good one has served its purpose once read. Then the
// executable's bytes must carry it, and must be the build announced now
// and newer than this one: an old signed build served again is refused.
// Ready when the download passed; otherwise why not.
UpdateReason VerifyDownload(const UpdateRequest& request, UpdateIo& io, const std::string& exeLocal,
                            UpdateReport& report) {
  const std::string sigUrlPath = request.exePath + kSignatureSuffix;
  std::string sigLocal;
  if (!BuildDownloadPath(request.workDir, request.tickText, sigUrlPath, sigLocal, request.separator))
    return UpdateReason::NoFolder;
  const bool fetched = Fetch(io, sigUrlPath, sigLocal, kMaxSmallDownloadBytes, report);
  std::vector<uint8_t> signature;
  const bool readable = fetched && io.ReadPrefix(sigLocal, kMaxSignatureFileBytes + 1, signature);
  io.Remove(sigLocal);
  if (io.Stopped()) return UpdateReason::Stopped;
  if (!fetched) return UpdateReason::SignatureFetch;
  if (!readable) return UpdateReason::SignatureRead;

  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  if (!io.ReadWhole(exeLocal, data, size)) return UpdateReason::BuildUnreadable;
  if (!io.VerifySignature(data.get(), size, request.updateKey, signature.data(), signature.size()))
    return request.updateKey.empty() ? UpdateReason::NoKey : UpdateReason::SignatureBad;
  // The build's own version, for the report; the verdict reads it again.
  LauncherConfig build;
  report.buildRead = build.LoadBuildImage(data.get(), size);
  if (report.buildRead) report.build = ParseVersion(build.GetSettings().version);
  switch (JudgeDownloadedBuild(request.localVersion, report.announcedLine, data.get(), size)) {
    case BuildVerdict::Install: return UpdateReason::Ready;
    case BuildVerdict::NotNewer: return UpdateReason::BuildNotNewer;
    case BuildVerdict::NotAnnounced: return UpdateReason::BuildNotAnnounced;
    case BuildVerdict::Unreadable: break;
  }
  return UpdateReason::BuildUnreadable;
}

UpdateOutcome RunSteps(const UpdateRequest& request, UpdateIo& io, PreparedSwap& swap, UpdateReport& report) {
  report.running = ParseVersion(request.localVersion);
  std::string versionLocal;
  if (request.workDir.empty() || !BuildDownloadPath(request.workDir, request.tickText, request.versionPath,
                                                    versionLocal, request.separator))
    return End(report, UpdateOutcome::VersionFetchFailed, UpdateReason::NoFolder);
  if (!Fetch(io, request.versionPath, versionLocal, kMaxSmallDownloadBytes, report))
    return End(report, UpdateOutcome::VersionFetchFailed,
               io.Stopped() ? UpdateReason::Stopped : UpdateReason::VersionFetch);
  std::vector<uint8_t> head;
  const bool read = io.ReadPrefix(versionLocal, kVersionLineLimit, head);
  io.Remove(versionLocal);
  if (!read) return End(report, UpdateOutcome::VersionReadFailed, UpdateReason::VersionRead);

  report.announcedLine = ReadFirstLine(reinterpret_cast<const char*>(head.data()), head.size());
  report.announced = ParseVersion(report.announcedLine);
  if (!IsNewerVersion(report.running, report.announced))
    return End(report, UpdateOutcome::NotNewer,
               IsMajorMinorLine(report.announcedLine) ? UpdateReason::NotNewer : UpdateReason::NotMajorMinor);

  std::string exeLocal;
  if (!BuildDownloadPath(request.workDir, request.tickText, request.exePath, exeLocal, request.separator))
    return End(report, UpdateOutcome::ExeFetchFailed, UpdateReason::NoFolder);
  if (!Fetch(io, request.exePath, exeLocal, kMaxExecutableDownloadBytes, report))
    return End(report, UpdateOutcome::ExeFetchFailed,
               io.Stopped() ? UpdateReason::Stopped : UpdateReason::ExeFetch);
  const UpdateReason verdict = VerifyDownload(request, io, exeLocal, report);
  if (verdict != UpdateReason::Ready) {
    io.Remove(exeLocal);
    return End(report, UpdateOutcome::SignatureFailed, verdict);
  }
  // The last point at which a stop is taken: past it, the swap is prepared
  // and stays ready.
  if (io.Stopped()) {
    io.Remove(exeLocal);
    return End(report, UpdateOutcome::Stopped, UpdateReason::Stopped);
  }
  switch (io.PrepareSwap(exeLocal, swap)) {
    case SwapPreparation::Ready: return End(report, UpdateOutcome::Ready, UpdateReason::Ready);
    case SwapPreparation::NotExpressible:
      return End(report, UpdateOutcome::ScriptFailed, UpdateReason::SwapNotExpressible);
    case SwapPreparation::NotWritten: break;
  }
  return End(report, UpdateOutcome::ScriptFailed, UpdateReason::SwapNotWritten);
}

std::string VersionText(const UpdateVersion& v) { return std::to_string(v.major) + "." + std::to_string(v.minor); }

std::string FailedFetch(const UpdateReport& r) {
  return r.urlPath + " could not be fetched: " + DescribeFetchFailure(r.fetch);
}

}  // namespace

UpdateOutcome RunUpdateSteps(const UpdateRequest& request, UpdateIo& io, PreparedSwap& swap, UpdateReport* report) {
  UpdateReport local;
  return RunSteps(request, io, swap, report ? *report : local);
}

std::string UpdateReportText(const UpdateReport& r) {
  const std::string announced = "the server announces " + VersionText(r.announced);
  const std::string build = r.buildRead ? VersionText(r.build) : std::string("?");
  switch (r.reason) {
    case UpdateReason::NoFolder: return "no update: no folder to download into";
    case UpdateReason::VersionFetch:
      // The server answered: it has no version file there (yet).
      if (r.fetch.error == FetchError::Status) return "no update: the version file " + FailedFetch(r);
      return "cannot reach the server: the version file " + FailedFetch(r);
    case UpdateReason::VersionRead: return "no update: the downloaded version file could not be read";
    case UpdateReason::NotNewer:
      return "nothing newer: " + announced + ", this build is " + VersionText(r.running);
    case UpdateReason::NotMajorMinor:
      return "nothing newer: the version file's first line \"" + r.announcedLine +
             "\" is not major.minor (read as " + VersionText(r.announced) + ")";
    case UpdateReason::ExeFetch: return "no update: " + announced + ", but the build " + FailedFetch(r);
    case UpdateReason::SignatureFetch: return "update refused: the signature " + FailedFetch(r);
    case UpdateReason::SignatureRead: return "update refused: the downloaded signature could not be read";
    case UpdateReason::NoKey: return "update refused: this build carries no updateKey";
    case UpdateReason::SignatureBad: return "update refused: the signature does not verify with this build's updateKey";
    case UpdateReason::BuildUnreadable: return "update refused: the downloaded build cannot be read as a launcher";
    case UpdateReason::BuildNotNewer:
      return "update refused: the signed build says version " + build + ", not newer than this build's " +
             VersionText(r.running);
    case UpdateReason::BuildNotAnnounced:
      return "update refused: the signed build says version " + build + ", " + announced;
    case UpdateReason::SwapNotExpressible:
      return "update refused: the download is no program for this machine, or its path cannot be written";
    case UpdateReason::SwapNotWritten: return "no update: the swap could not be prepared";
    case UpdateReason::Stopped: return "no update: the check was stopped";
    case UpdateReason::Ready:
      return "downloaded and verified " + build + ": it replaces this build (" + VersionText(r.running) +
             ") once no window is open";
  }
  return "no update";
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
    case UpdateOutcome::VersionReadFailed: return "no update: the version file could not be read";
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
