// `update-check`: a dry run of a player's update check, from the operator's
// machine. Every decision is the client's own code (BuildServerUrl,
// ReadFirstLine, ParseVersion, IsNewerVersion, VerifyUpdateSignature,
// JudgeDownloadedBuild, SameProgramMachine); only the transfers are ours (http_get.h). The
// answer says in plain words what the client would do and why.

#include "build_image.h"
#include "commands.h"
#include "console_text.h"
#include "update/program_machine.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

#ifdef _WIN32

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

int Verdict(CommandOutput& output, int code, const std::string& text) {
  output.out += text + "\n";
  return code;
}

std::string KindOf(const std::vector<uint8_t>& image) {
  ExecutableInfo info;
  std::string why;
  return ReadExecutableInfo(image.data(), image.size(), info, why) ? DescribeExecutable(info) : why;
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
  if (s.server.empty())
    return Verdict(output, kExitOk, "a player's client would do nothing: this build names no update server");

  const std::string versionUrl = BuildServerUrl(s.server, s.port, s.versionUrl);
  HttpGetResult versionFile;
  if (!HttpGet(versionUrl, kMaxSmallDownloadBytes, versionFile)) {
    if (versionFile.speaksTls || versionFile.certificateRefused)
      return Verdict(output, kExitProblems, "a player's client would not update: " + versionFile.problem);
    if (!versionFile.reached)
      return Verdict(output, kExitCannotRun, "cannot reach the server: " + versionFile.problem);
    return Verdict(output, kExitCannotRun,
                   "a player's client would do nothing: the version file " + DisplayGbk(versionUrl) +
                       " cannot be fetched (" + versionFile.problem + ")");
  }
  const std::vector<uint8_t>& head = versionFile.body;
  const std::string line = ReadFirstLine(reinterpret_cast<const char*>(head.data()),
                                         head.size() < kVersionLineLimit ? head.size() : kVersionLineLimit);
  const UpdateVersion running = ParseVersion(s.version);
  const UpdateVersion announced = ParseVersion(line);
  output.out += "  announced:   \"" + DisplayGbk(line) + "\" (read as " + VersionText(announced) +
                ", this build " + VersionText(running) + ")\n";
  if (!IsNewerVersion(running, announced))
    return Verdict(output, kExitOk,
                   "a player's client would do nothing: the server announces " + VersionText(announced) +
                       ", this build is " + VersionText(running));

  const std::string exeUrl = BuildServerUrl(s.server, s.port, s.exeUrl);
  const std::string sigUrl = BuildServerUrl(s.server, s.port, s.exeUrl + kSignatureSuffix);
  HttpGetResult exe;
  HttpGetResult sig;
  if (!HttpGet(exeUrl, kMaxExecutableDownloadBytes, exe))
    return Verdict(output, kExitProblems,
                   "a player's client would not update: the announced build " + DisplayGbk(exeUrl) +
                       " cannot be downloaded (" + exe.problem + ")");
  if (!HttpGet(sigUrl, kMaxSmallDownloadBytes, sig))
    return Verdict(output, kExitProblems,
                   "a player's client would refuse the download: its signature " + DisplayGbk(sigUrl) +
                       " cannot be downloaded (" + sig.problem + ")");
  if (s.updateKey.empty())
    return Verdict(output, kExitProblems,
                   "a player's client would refuse the download: this build carries no updateKey to "
                   "check its signature with");
  // The client reads no more of a signature file than this.
  const size_t sigSize =
      sig.body.size() < kMaxSignatureFileBytes + 1 ? sig.body.size() : kMaxSignatureFileBytes + 1;
  if (!VerifyUpdateSignature(exe.body.data(), exe.body.size(), s.updateKey, sig.body.data(), sigSize))
    return Verdict(output, kExitProblems,
                   "a player's client would refuse the download: the signature does not verify with "
                   "this build's updateKey (fingerprint " +
                       KeyFingerprint(s.updateKey) + ")");

  LauncherConfig downloaded;
  const bool readable = downloaded.LoadBuildImage(exe.body.data(), exe.body.size());
  const std::string itsVersion =
      readable ? VersionText(ParseVersion(downloaded.GetSettings().version)) : std::string("?");
  switch (JudgeDownloadedBuild(s.version, line, exe.body.data(), exe.body.size())) {
    case BuildVerdict::Install:
      // The client's swap asks this last, of the verified download.
      if (!SameProgramMachine(build.image.data(), build.image.size(), exe.body.data(), exe.body.size()))
        return Verdict(output, kExitProblems,
                       "a player's client would refuse and delete the download: the signed build is " +
                           KindOf(exe.body) + ", not a program for the machine of this build (" +
                           DescribeExecutable(build.exe) + ")");
      return Verdict(output, kExitOk,
                     "a player's client would install " + itsVersion +
                         ": the signature verifies with this build's updateKey and the signed build "
                         "says version " +
                         itsVersion + ", as announced");
    case BuildVerdict::NotNewer:
      return Verdict(output, kExitProblems,
                     "a player's client would refuse: the signed build says version " + itsVersion +
                         ", not the announced " + VersionText(announced) + " (a rollback: this build is " +
                         VersionText(running) + ")");
    case BuildVerdict::NotAnnounced:
      return Verdict(output, kExitProblems,
                     "a player's client would refuse: the signed build says version " + itsVersion +
                         ", not the announced " + VersionText(announced));
    case BuildVerdict::Unreadable:
      break;
  }
  return Verdict(output, kExitProblems,
                 "a player's client would refuse: the downloaded build's skin archive or cg.txt "
                 "cannot be read");
}

#endif
