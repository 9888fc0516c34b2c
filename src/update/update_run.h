// The steps of one update check, in their order, over the file and network
// access the platform gives (UpdateIo):
//   1. the version file: fetched (small), its first line read, then removed;
//   2. not newer than this build: done;
//   3. the executable: fetched (bounded);
//   4. its signature: fetched, read, removed; the executable's bytes are
//      checked against it with the operator's key, and the build's own
//      version against the announced one (JudgeDownloadedBuild);
//      a refused download is removed;
//   5. a stop asked for up to here is honoured (the download removed);
//   6. the swap is prepared.
// Each step that fails ends the run with its outcome; nothing downloaded is
// left behind except an executable that waits, verified, for its swap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "update/executable_swap.h"
#include "update/http_rules.h"
#include "update/update_rules.h"

class UpdateIo {
 public:
  virtual ~UpdateIo() = default;
  // True once the check has been asked to stop.
  virtual bool Stopped() const = 0;
  // urlPath from the update server into localPath, at most maxBytes. False:
  // nothing usable is at localPath (the downloader's contract), and `why`
  // says how the transfer failed.
  virtual bool Fetch(const std::string& urlPath, const std::string& localPath, uint64_t maxBytes,
                     FetchFailure& why) = 0;
  // Up to `limit` bytes from the start of the file (fewer at its end).
  virtual bool ReadPrefix(const std::string& path, size_t limit, std::vector<uint8_t>& out) = 0;
  // The whole file, when it holds at most kMaxExecutableDownloadBytes.
  virtual bool ReadWhole(const std::string& path, std::unique_ptr<uint8_t[]>& data, size_t& size) = 0;
  virtual void Remove(const std::string& path) = 0;
  // VerifyUpdateSignature with the platform's crypto.
  virtual bool VerifySignature(const uint8_t* data, size_t size, const std::string& publicKey,
                               const uint8_t* signature, size_t signatureSize) = 0;
  virtual SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap& swap) = 0;
};

struct UpdateRequest {
  std::string localVersion;  // this build's version text
  std::string versionPath;   // URL paths on the update server
  std::string exePath;
  std::string updateKey;     // the operator's public key text
  std::string workDir;       // where downloads land; empty: no check
  std::string noWorkDirWhy;  // when workDir is empty, why (for the report), if known
  char separator = '\\';     // joins workDir and a file name ('/' on Linux)
  std::string tickText;      // the prefix that keeps this run's file names apart
};

enum class UpdateOutcome {
  VersionFetchFailed,
  VersionReadFailed,
  NotNewer,
  ExeFetchFailed,
  SignatureFailed,  // also a build that is not the announced, newer one
  Stopped,          // asked to stop before the swap was prepared
  ScriptFailed,
  Ready,  // `swap` holds the prepared swap
};

// Why a run ended as it did: finer than the outcome (which is all the
// posted message carries), for the update log and the dry run.
enum class UpdateReason {
  NoFolder,            // no folder to download into, or a path too long for it
  VersionFetch,        // the version file could not be fetched (fetch says how)
  VersionRead,         // the fetched version file could not be read
  NotNewer,            // the announced version is not newer than this build's
  NotMajorMinor,       // not newer because the first line is no major.minor
  ExeFetch,            // the announced build could not be fetched
  SignatureFetch,      // its .sig could not be fetched
  SignatureRead,       // the fetched .sig could not be read
  NoKey,               // this build carries no updateKey
  SignatureBad,        // the signature does not verify with updateKey
  BuildUnreadable,     // the signed build cannot be read (or start) as a launcher
  BuildNotNewer,       // the signed build's version is this build's or older
  BuildNotAnnounced,   // newer, but not the announced version
  SwapNotExpressible,  // no program for this machine, or a path the script cannot name
  SwapNotWritten,      // the swap could not be written
  Stopped,             // asked to stop first
  Ready,               // downloaded, verified, the swap prepared
};

struct UpdateReport {
  UpdateOutcome outcome = UpdateOutcome::VersionFetchFailed;
  UpdateReason reason = UpdateReason::NoFolder;
  std::string noFolderWhy;    // NoFolder: why there is none, when the platform said
  std::string urlPath;        // the path whose fetch failed (VersionFetch, ExeFetch, SignatureFetch)
  FetchFailure fetch;         // and how
  std::string announcedLine;  // the version file's first line, once read
  UpdateVersion running;      // this build's version
  UpdateVersion announced;    // as read from announcedLine
  bool buildRead = false;     // the signed build's own version was read:
  UpdateVersion build;        // that version
};

UpdateOutcome RunUpdateSteps(const UpdateRequest& request, UpdateIo& io, PreparedSwap& swap,
                             UpdateReport* report = nullptr);

// One English line for a report, for the operator's eyes (standard error of
// the Linux client, the update log): what the check decided and why, never a
// player's text. E.g. "nothing newer: the server announces 1.0, this build
// is 1.0".
std::string UpdateReportText(const UpdateReport& report);

// The message an outcome is reported with (update_messages.h); Stopped has
// none (nobody is left to tell), which gives false.
bool UpdateOutcomeMessage(UpdateOutcome outcome, unsigned int& message);

// A short English line for an outcome, for the operator's eyes (standard
// error of the Linux client): what the check decided, never a player's text.
const char* UpdateOutcomeText(UpdateOutcome outcome);
