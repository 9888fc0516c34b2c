#include "update/update_run.h"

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
  const BuildVerdict verdict =
      JudgeDownloadedBuild(request.localVersion, report.announcedLine, data.get(), size, &report.build);
  report.buildRead = verdict != BuildVerdict::Unreadable;
  switch (verdict) {
    case BuildVerdict::Install:
      return UpdateReason::Ready;
    case BuildVerdict::NotNewer:
      return UpdateReason::BuildNotNewer;
    case BuildVerdict::NotAnnounced:
      return UpdateReason::BuildNotAnnounced;
    case BuildVerdict::Unreadable:
      break;
  }
  return UpdateReason::BuildUnreadable;
}

UpdateOutcome RunSteps(const UpdateRequest& request, UpdateIo& io, PreparedSwap& swap, UpdateReport& report) {
  report.running = ParseVersion(request.localVersion);
  std::string versionLocal;
  if (request.workDir.empty() || !BuildDownloadPath(request.workDir, request.tickText, request.versionPath,
                                                    versionLocal, request.separator)) {
    if (request.workDir.empty()) report.noFolderWhy = request.noWorkDirWhy;
    return End(report, UpdateOutcome::VersionFetchFailed, UpdateReason::NoFolder);
  }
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
    case SwapPreparation::Ready:
      return End(report, UpdateOutcome::Ready, UpdateReason::Ready);
    case SwapPreparation::NotExpressible:
      return End(report, UpdateOutcome::ScriptFailed, UpdateReason::SwapNotExpressible);
    case SwapPreparation::NotWritten:
      break;
  }
  return End(report, UpdateOutcome::ScriptFailed, UpdateReason::SwapNotWritten);
}

std::string VersionText(const UpdateVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor);
}

// Each reason's line, in the order of UpdateReason; @a is the announced
// version, @r this build's, @b the signed build's, @l the version file's
// first line, @f the failed fetch (its path and how it failed). One table
// and one expander rather than a concatenation per reason: the Windows
// client carries this, and its size is counted.
const char* const kReasonLines[] = {
    "no update: no folder to download into",
    "no update: the version file @f",
    "no update: the downloaded version file could not be read",
    "nothing newer: the server announces @a, this build is @r",
    "nothing newer: the version file's first line \"@l\" is not major.minor (read as @a)",
    "no update: the server announces @a, but the build @f",
    "update refused: the signature @f",
    "update refused: the downloaded signature could not be read",
    "update refused: this build carries no updateKey",
    "update refused: the signature does not verify with this build's updateKey",
    "update refused: the downloaded build cannot be read as a launcher",
    "update refused: the signed build says version @b, not newer than this build's @r",
    "update refused: the signed build says version @b, the server announces @a",
    "update refused: the download is no program for this machine, or its path cannot be written",
    "no update: the swap could not be prepared",
    "no update: the check was stopped",
    "downloaded and verified @b: it replaces this build (@r) once no window is open",
};
static_assert(sizeof(kReasonLines) / sizeof(kReasonLines[0]) == static_cast<size_t>(UpdateReason::Ready) + 1,
              "a line for each reason");

std::string Expand(const char* line, const UpdateReport& r) {
  std::string out;
  for (; *line != '\0'; ++line) {
    if (*line != '@' || line[1] == '\0') {
      out += *line;
      continue;
    }
    switch (*++line) {
      case 'a':
        out += VersionText(r.announced);
        break;
      case 'r':
        out += VersionText(r.running);
        break;
      case 'b':
        out += r.buildRead ? VersionText(r.build) : std::string("?");
        break;
      case 'l':
        out += r.announcedLine;
        break;
      case 'f':
        out += r.urlPath + " could not be fetched: " + DescribeFetchFailure(r.fetch);
        break;
      default:
        out += *line;
        break;
    }
  }
  return out;
}

}  // namespace

UpdateOutcome RunUpdateSteps(const UpdateRequest& request, UpdateIo& io, PreparedSwap& swap,
                             UpdateReport* report) {
  UpdateReport local;
  return RunSteps(request, io, swap, report ? *report : local);
}

std::string UpdateReportText(const UpdateReport& r) {
  const size_t at = static_cast<size_t>(r.reason);
  // A version file that cannot be fetched for want of an answer (rather
  // than a server's error status) is a server out of reach.
  if (r.reason == UpdateReason::VersionFetch && r.fetch.error != FetchError::Status)
    return Expand("cannot reach the server: the version file @f", r);
  if (r.reason == UpdateReason::NoFolder && !r.noFolderWhy.empty()) return "no update: " + r.noFolderWhy;
  return at < sizeof(kReasonLines) / sizeof(kReasonLines[0]) ? Expand(kReasonLines[at], r) : "no update";
}

bool UpdateOutcomeMessage(UpdateOutcome outcome, unsigned int& message) {
  switch (outcome) {
    case UpdateOutcome::VersionFetchFailed:
      message = WM_UPDATE_VERSION_FETCH_FAILED;
      return true;
    case UpdateOutcome::VersionReadFailed:
      message = WM_UPDATE_VERSION_READ_FAILED;
      return true;
    case UpdateOutcome::NotNewer:
      message = WM_UPDATE_NOT_NEWER;
      return true;
    case UpdateOutcome::ExeFetchFailed:
      message = WM_UPDATE_EXE_FETCH_FAILED;
      return true;
    case UpdateOutcome::SignatureFailed:
      message = WM_UPDATE_SIGNATURE_FAILED;
      return true;
    case UpdateOutcome::ScriptFailed:
      message = WM_UPDATE_SCRIPT_FAILED;
      return true;
    case UpdateOutcome::Ready:
      message = WM_UPDATE_READY;
      return true;
    case UpdateOutcome::Stopped:
      break;
  }
  return false;
}

const char* UpdateOutcomeText(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::VersionFetchFailed:
      return "no update: the version file could not be fetched";
    case UpdateOutcome::VersionReadFailed:
      return "no update: the version file could not be read";
    case UpdateOutcome::NotNewer:
      return "no update: the server announces nothing newer";
    case UpdateOutcome::ExeFetchFailed:
      return "no update: the new build could not be fetched";
    case UpdateOutcome::SignatureFailed:
      return "update refused: the signature does not verify or the build is not the announced newer one";
    case UpdateOutcome::Stopped:
      return "no update: the check was stopped";
    case UpdateOutcome::ScriptFailed:
      return "no update: the swap could not be prepared";
    case UpdateOutcome::Ready:
      return "update ready: a verified build replaces this one at exit";
  }
  return "no update";
}
