// `update-check`: a dry run of a player's update check, from the operator's
// machine. It runs the client's own update sequence (RunUpdateSteps over an
// UpdateIo) with the client's decisions (the version file's line, the
// comparison, the signature, the build's own version, the machine the swap
// asks for); only the transfers are the tool's (http_get.h, by the clients'
// request rules), and nothing is written to disk: the downloads stay in
// memory. The answer says in plain words what the client would do, why, and
// what the operator would change.
//
// Exit codes, one rule (stated in --help):
//   0  a player's client would install the announced build, or rightly does
//      nothing (no update server, nothing newer announced);
//   1  players get no update because of something to mend on the server or
//      in a build (the message names it);
//   2  the dry run could not ask: the build cannot be read, or the server
//      cannot be reached from here.

#include <map>

#include "build_image.h"
#include "commands.h"
#include "console_text.h"
#include "update/program_machine.h"
#include "update/update_rules.h"
#include "update/update_run.h"
#include "update/update_signature.h"

#ifdef _WIN32

// Writes only to err and leaves out empty, so a script sees the failure from the exit code.
int RunUpdateCheckCommand(const std::string&, CommandOutput& output) {
  output.err += "update-check: only available in the Linux build of launcher-pack\n";
  return kExitCannotRun;
}

#else

#include "http_get.h"

namespace {

std::string VersionText(const UpdateVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor);
}

std::string KindOf(const std::vector<uint8_t>& image) {
  ExecutableInfo info;
  std::string why;
  return ReadExecutableInfo(image.data(), image.size(), info, why) ? DescribeExecutable(info) : why;
}

// The client's file and network access, played in memory: what a client
// would write to its folder is kept here, keyed by the path it would have.
class DryRunIo : public UpdateIo {
 public:
  DryRunIo(const LoadedBuild& build, const std::string& agent) : m_build(build), m_agent(agent) {}

  bool Stopped() const override { return false; }

  bool Fetch(const std::string& urlPath, const std::string& localPath, uint64_t maxBytes,
             FetchFailure& why) override {
    const GlobalSettings& s = m_build.config.GetSettings();
    HttpGetResult& got = m_answers[urlPath];
    const bool ok = HttpGet(BuildServerUrl(s.server, s.port, urlPath), maxBytes, m_agent, got);
    why = got.failure;
    if (ok) m_files[localPath] = got.body;
    return ok;
  }

  bool ReadPrefix(const std::string& path, size_t limit, std::vector<uint8_t>& out) override {
    const auto it = m_files.find(path);
    if (it == m_files.end()) return false;
    out.assign(it->second.begin(),
               it->second.begin() +
                   static_cast<std::ptrdiff_t>(limit < it->second.size() ? limit : it->second.size()));
    return true;
  }

  bool ReadWhole(const std::string& path, std::unique_ptr<uint8_t[]>& data, size_t& size) override {
    const auto it = m_files.find(path);
    if (it == m_files.end()) return false;
    size = it->second.size();
    data.reset(new uint8_t[size == 0 ? 1 : size]);
    std::copy(it->second.begin(), it->second.end(), data.get());
    return true;
  }

  // The bytes stay for the words (what kind of program was served).
  void Remove(const std::string&) override {}

  bool VerifySignature(const uint8_t* data, size_t size, const std::string& publicKey,
                       const uint8_t* signature, size_t signatureSize) override {
    return VerifyUpdateSignature(data, size, publicKey, signature, signatureSize);
  }

  // The client's swap asks this last, of the verified download; the dry run
  // writes no script.
  SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap&) override {
    const std::vector<uint8_t>& served = m_files[downloadPath];
    m_served = served;
    return SameProgramMachine(m_build.image.data(), m_build.image.size(), served.data(), served.size())
               ? SwapPreparation::Ready
               : SwapPreparation::NotExpressible;
  }

  const HttpGetResult& Answer(const std::string& urlPath) { return m_answers[urlPath]; }
  const std::vector<uint8_t>& Served() const { return m_served; }

 private:
  const LoadedBuild& m_build;
  std::string m_agent;
  std::map<std::string, HttpGetResult> m_answers;  // URL path -> the last answer
  std::map<std::string, std::vector<uint8_t> > m_files;
  std::vector<uint8_t> m_served;
};

struct Words {
  int code;
  std::string text;
};

// A fetch that failed: unreachable from here (2), or an answer that stops
// players' clients (1), with `what` naming the file.
Words FailedFetch(const std::string& lead, const std::string& what, const std::string& url,
                  const HttpGetResult& got) {
  if (got.speaksTls || got.certificateRefused)
    return {kExitProblems, "a player's client would not update: " + got.problem};
  if (!got.reached) return {kExitCannotRun, "cannot reach the server: " + got.problem};
  return {kExitProblems, lead + what + " " + DisplayGbk(url) + " cannot be fetched (" + got.problem + ")"};
}

Words VersionFetchWords(const std::string& url, const HttpGetResult& got) {
  if (got.reached && got.status == 404)
    return {kExitProblems, "a player's client would do nothing: there is no version file at " +
                               DisplayGbk(url) +
                               " yet (HTTP status 404); upload it last, after the build and its .sig"};
  return FailedFetch("a player's client would do nothing: ", "the version file", url, got);
}

// Why the signed build was refused for its own version.
Words BuildVersionWords(const UpdateReport& r, const std::string& exeUrl) {
  const std::string its = r.buildRead ? VersionText(r.build) : std::string("?");
  const std::string announced = VersionText(r.announced);
  const std::string lead = "a player's client would refuse: the signed build at " + DisplayGbk(exeUrl) +
                           " says version " + its + ", not the announced " + announced;
  if (r.reason == UpdateReason::BuildNotAnnounced)
    return {kExitProblems,
            lead + ": announce " + its + " in the version file, or pack the build with version=" + announced};
  if (r.build.major == r.running.major && r.build.minor == r.running.minor)
    return {kExitProblems, lead +
                               " (the same version as this build): raise `version` in the skin's cg.txt to " +
                               announced + " before packing, then sign and upload the build again"};
  return {kExitProblems, lead + " (older than this build's " + VersionText(r.running) +
                             "): an old release is at that URL; upload the build packed with version=" +
                             announced + " and its .sig"};
}

Words SayWhatTheClientWouldDo(const LoadedBuild& build, const UpdateReport& r, DryRunIo& io) {
  const GlobalSettings& s = build.config.GetSettings();
  const std::string versionUrl = BuildServerUrl(s.server, s.port, s.versionUrl);
  const std::string exeUrl = BuildServerUrl(s.server, s.port, s.exeUrl);
  const std::string sigUrl = BuildServerUrl(s.server, s.port, s.exeUrl + kSignatureSuffix);
  const std::string refuse = "a player's client would refuse the download: ";
  switch (r.reason) {
    case UpdateReason::VersionFetch:
      return VersionFetchWords(versionUrl, io.Answer(s.versionUrl));
    case UpdateReason::NotNewer:
      return {kExitOk, "a player's client would do nothing: the server announces " +
                           VersionText(r.announced) + ", this build is " + VersionText(r.running)};
    case UpdateReason::NotMajorMinor:
      return {kExitProblems, "a player's client would do nothing: the version file's first line \"" +
                                 DisplayGbk(r.announcedLine) +
                                 "\" is not major.minor (a client reads it as " + VersionText(r.announced) +
                                 ", not newer than this build's " + VersionText(r.running) +
                                 "); write the bare number, e.g. " + std::to_string(r.running.major) + "." +
                                 std::to_string(r.running.minor + 1)};
    case UpdateReason::ExeFetch:
      return FailedFetch("a player's client would not update: ", "the announced build", exeUrl,
                         io.Answer(s.exeUrl));
    case UpdateReason::SignatureFetch:
      return FailedFetch(refuse, "its signature", sigUrl, io.Answer(s.exeUrl + kSignatureSuffix));
    case UpdateReason::NoKey:
      return {kExitProblems, refuse + "this build carries no updateKey to check its signature with"};
    case UpdateReason::SignatureBad:
      return {kExitProblems, refuse +
                                 "the signature does not verify with this build's updateKey (fingerprint " +
                                 KeyFingerprint(s.updateKey) + ")"};
    case UpdateReason::BuildNotNewer:
    case UpdateReason::BuildNotAnnounced:
      return BuildVersionWords(r, exeUrl);
    case UpdateReason::BuildUnreadable:
      return {kExitProblems,
              "a player's client would refuse: the downloaded build's skin archive or cg.txt cannot be read"};
    case UpdateReason::SwapNotExpressible:
      return {kExitProblems, "a player's client would refuse and delete the download: the signed build is " +
                                 KindOf(io.Served()) + ", not a program for the machine of this build (" +
                                 DescribeExecutable(build.exe) + ")"};
    case UpdateReason::Ready:
      return {kExitOk, "a player's client would install " + VersionText(r.build) +
                           ": the signature verifies with this build's updateKey and the signed build says "
                           "version " +
                           VersionText(r.build) + ", as announced"};
    case UpdateReason::NoFolder:
    case UpdateReason::VersionRead:
    case UpdateReason::SignatureRead:
    case UpdateReason::SwapNotWritten:
    case UpdateReason::Stopped:
      break;
  }
  return {kExitCannotRun, "the dry run could not finish: " + UpdateReportText(r)};
}

}  // namespace

int RunUpdateCheckCommand(const std::string& exePath, CommandOutput& output) {
  LoadedBuild build;
  std::string why;
  if (!LoadBuild(exePath, build, why)) {
    output.err += "launcher-pack update-check: " + why + "\n";
    return kExitCannotRun;
  }
  const GlobalSettings& s = build.config.GetSettings();
  output.out += exePath + ":\n" + DescribeUpdateSettings(s);
  if (s.server.empty()) {
    output.out += "a player's client would do nothing: this build names no update server\n";
    return kExitOk;
  }
  UpdateRequest request;
  request.localVersion = s.version;
  request.versionPath = s.versionUrl;
  request.exePath = s.exeUrl;
  request.updateKey = s.updateKey;
  request.workDir = "dry-run";
  request.separator = '/';
  // The request's user-agent is the one this build's clients send: the stem
  // of the file's name, as players have it.
  DryRunIo io(build, HttpUserAgent(exePath));
  PreparedSwap swap;
  UpdateReport report;
  RunUpdateSteps(request, io, swap, &report);
  if (report.reason != UpdateReason::VersionFetch && report.reason != UpdateReason::NoFolder)
    output.out += "  announced:   \"" + DisplayGbk(report.announcedLine) + "\" (read as " +
                  VersionText(report.announced) + ", this build " + VersionText(report.running) + ")\n";
  const Words words = SayWhatTheClientWouldDo(build, report, io);
  output.out += words.text + "\n";
  return words.code;
}

#endif
