// The order of an update check's steps and what each failure leaves behind,
// over an in-memory server and disk. Every step the run takes is logged, so
// a test sees both the outcome and that no step ran out of turn (nothing is
// fetched after a failure, every downloaded file but a ready executable is
// removed, a stop is honoured up to the swap and not after it).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pe_image_for_tests.h"
#include "update/update_messages.h"
#include "update/update_run.h"
#include "zip_writer_for_tests.h"

namespace {

// FakeIo::VerifySignature accepts this key together with the signature below and no other pair, so
// a case makes verification fail by changing either one.
constexpr char kGoodKey[] = "good key";
constexpr char kGoodSignature[] = "signed";

// Builds a PE image with a ZIP appended, whose config/cg.txt carries the version. The version
// therefore lies inside the bytes that get verified, separate from the one the version file
// announces, and a case can announce 1.1 while the build itself says 1.0.
std::vector<uint8_t> BuildOfVersion(const std::string& version) {
  TestPeLayout layout;
  layout.sections = {{0x400, 0x400}};
  const std::string config = "[global]\r\nlinkCount=1\r\nversion=" + version + "\r\n[link1]\r\ntype=3\r\n";
  return Concat(BuildTestPeImage(layout), BuildTestZip({{"config/cg.txt", ToBytes(config), true}}).bytes);
}

// Stands in for network, disk and signature check. Each operation that is a step of the run calls
// Step first and does its work afterwards, so a failing step is in the log too. Stopped is not
// logged, as polling it is no step.
class FakeIo : public UpdateIo {
 public:
  std::map<std::string, std::vector<uint8_t>> server;  // URL path -> body
  std::map<std::string, std::vector<uint8_t>> disk;    // local path -> bytes
  std::vector<std::string> log;
  std::string stopBefore;  // the step (as logged) before which a stop is asked
  bool stopped = false;
  SwapPreparation preparation = SwapPreparation::Ready;

  bool Stopped() const override { return stopped; }
  // Checks in order: stop, missing path, size. The disk is written on success alone, so a failed
  // fetch leaves no file behind and the run has nothing to remove for it.
  bool Fetch(const std::string& urlPath, const std::string& localPath, uint64_t maxBytes,
             FetchFailure& why) override {
    // Logged before anything is decided. If this very step is the one named in stopBefore, stopped
    // turns true here and the check below already fails the transfer.
    Step("fetch " + urlPath);
    // As the downloader does: a stop fails the transfer and leaves nothing.
    if (stopped) {
      why.error = FetchError::Cancelled;
      return false;
    }
    auto it = server.find(urlPath);
    if (it == server.end()) {
      why.error = FetchError::Status;
      why.status = 404;
      return false;
    }
    // The limit is inclusive: a body of exactly maxBytes bytes still arrives.
    if (it->second.size() > maxBytes) {
      why.error = FetchError::TooLarge;
      return false;
    }
    disk[localPath] = it->second;
    return true;
  }
  // Returns false for a file that is not on the disk and leaves out untouched then; otherwise out
  // is replaced, not appended to.
  bool ReadPrefix(const std::string& path, size_t limit, std::vector<uint8_t>& out) override {
    Step("read " + Name(path));
    auto it = disk.find(path);
    if (it == disk.end()) return false;
    // The minimum keeps the range inside the file: with a limit of 100 and a file of 10 bytes, 10
    // bytes are copied and the read still succeeds.
    out.assign(it->second.begin(), it->second.begin() + std::min(limit, it->second.size()));
    return true;
  }
  // Hands over a fresh buffer owned by the caller. On a missing file neither data nor size is
  // changed.
  bool ReadWhole(const std::string& path, std::unique_ptr<uint8_t[]>& data, size_t& size) override {
    Step("read all " + Name(path));
    auto it = disk.find(path);
    if (it == disk.end()) return false;
    size = it->second.size();
    // One byte more than the file is allocated and left unset; size counts the file's bytes alone.
    data.reset(new uint8_t[size + 1]);
    std::copy(it->second.begin(), it->second.end(), data.get());
    return true;
  }
  // Erasing a path that is not on the disk does nothing, but the step is logged all the same, so a
  // needless removal shows up in the expected step string.
  void Remove(const std::string& path) override {
    Step("remove " + Name(path));
    disk.erase(path);
  }
  // The image bytes are ignored; key and signature alone decide. A signed build of the wrong
  // version thus passes here, and a refusal of it must come from the run's own version check.
  bool VerifySignature(const uint8_t*, size_t, const std::string& key, const uint8_t* signature,
                       size_t signatureSize) override {
    Step("verify");
    return key == kGoodKey &&
           std::string(reinterpret_cast<const char*>(signature), signatureSize) == kGoodSignature;
  }
  // Mirrors what each result leaves on the disk. Ready passes the download's path on in swap,
  // NotWritten leaves the file where it is, and NotExpressible erases it within this call. That
  // erasure goes straight to the map, so no "remove" step is logged for it.
  SwapPreparation PrepareSwap(const std::string& downloadPath, PreparedSwap& swap) override {
    Step("prepare " + Name(downloadPath));
    if (preparation == SwapPreparation::Ready) swap.downloadPath = downloadPath;
    if (preparation == SwapPreparation::NotExpressible) disk.erase(downloadPath);
    return preparation;
  }

 private:
  // Compares the whole step text, so stopBefore has to be spelled exactly as logged, for example
  // "remove game.exe". The flag is set before the step's own work and is not cleared again, so a
  // stop holds for the rest of the run.
  void Step(const std::string& step) {
    if (step == stopBefore) stopped = true;
    log.push_back(step);
  }
  // The file name without the run's folder and tick prefix.
  static std::string Name(const std::string& path) { return path.substr(path.find_last_of('\\') + 1 + 4); }
};

// A request that leads to a ready update when the server offers a properly signed 1.1. The
// separator keeps its default, which the expected path C:\games\1234game.exe shows to be a
// backslash.
UpdateRequest Request() {
  UpdateRequest r;
  r.localVersion = "1.0";
  r.versionPath = "/v.txt";
  r.exePath = "/game.exe";
  r.updateKey = kGoodKey;
  r.workDir = "C:\\games";
  // Has to be four characters long, since FakeIo::Name skips four after the last backslash:
  // C:\games\1234game.exe is logged as game.exe. A longer or shorter text would change every
  // logged file name.
  r.tickText = "1234";
  return r;
}

// Puts all three files on the server; a case that needs one missing erases it afterwards. The
// announced version is the first line of the version file, with a line of notes behind it.
// Announced and built version are separate arguments so that they can disagree.
void Serve(FakeIo& io, const std::string& announced, const std::string& built, const std::string& signature) {
  io.server["/v.txt"] = ToBytes(announced + "\r\nnotes");
  io.server["/game.exe"] = BuildOfVersion(built);
  io.server["/game.exe.sig"] = ToBytes(signature);
}

// Makes one string of the log, so a single comparison covers which steps ran, how often and in
// what order, and a failure prints both sequences whole.
std::string Joined(const std::vector<std::string>& steps) {
  std::string all;
  for (const std::string& s : steps) all += (all.empty() ? "" : " | ") + s;
  return all;
}

// Each case changes one thing against the first, which succeeds, and names the outcome, the full
// step sequence and whether the executable is left on the disk.
TEST(UpdateRunTest, StepsInOrderAndWhatEachEndLeaves) {
  // The steps shared by the cases that get as far as the signature check. The version file and the
  // signature are removed right after being read, before the next file is dealt with, so from then
  // on the executable is the one file left to clean up.
  const std::string verify =
      "fetch /v.txt | read v.txt | remove v.txt | fetch /game.exe | fetch /game.exe.sig | "
      "read game.exe.sig | remove game.exe.sig | read all game.exe | verify";
  const struct {
    const char* name;
    std::string announced, built, signature, key;
    bool serveExe;
    SwapPreparation preparation;
    UpdateOutcome outcome;
    std::string steps;
    // True also for the script that could not be written: the verified download stays on the disk
    // there, although the outcome is a failure.
    bool exeKept;
  } cases[] = {
      {"newer signed build", "1.1", "1.1", kGoodSignature, kGoodKey, true, SwapPreparation::Ready,
       UpdateOutcome::Ready, verify + " | prepare game.exe", true},
      {"not newer", "1.0", "1.0", kGoodSignature, kGoodKey, true, SwapPreparation::Ready,
       UpdateOutcome::NotNewer, "fetch /v.txt | read v.txt | remove v.txt", false},
      {"no executable on the server", "1.1", "1.1", kGoodSignature, kGoodKey, false, SwapPreparation::Ready,
       UpdateOutcome::ExeFetchFailed, "fetch /v.txt | read v.txt | remove v.txt | fetch /game.exe", false},
      {"bad signature", "1.1", "1.1", "forged", kGoodKey, true, SwapPreparation::Ready,
       UpdateOutcome::SignatureFailed, verify + " | remove game.exe", false},
      {"no key configured", "1.1", "1.1", kGoodSignature, "", true, SwapPreparation::Ready,
       UpdateOutcome::SignatureFailed, verify + " | remove game.exe", false},
      {"older signed build served as newer", "1.1", "1.0", kGoodSignature, kGoodKey, true,
       SwapPreparation::Ready, UpdateOutcome::SignatureFailed, verify + " | remove game.exe", false},
      {"script not written", "1.1", "1.1", kGoodSignature, kGoodKey, true, SwapPreparation::NotWritten,
       UpdateOutcome::ScriptFailed, verify + " | prepare game.exe", true},
      {"path not expressible", "1.1", "1.1", kGoodSignature, kGoodKey, true, SwapPreparation::NotExpressible,
       UpdateOutcome::ScriptFailed, verify + " | prepare game.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIo io;
    Serve(io, c.announced, c.built, c.signature);
    // The signature stays on the server, so its absence from the expected steps shows that the run
    // gave up after the executable and did not ask for it.
    if (!c.serveExe) io.server.erase("/game.exe");
    io.preparation = c.preparation;
    UpdateRequest request = Request();
    request.updateKey = c.key;
    PreparedSwap swap;
    EXPECT_EQ(RunUpdateSteps(request, io, swap), c.outcome);
    EXPECT_EQ(Joined(io.log), c.steps);
    // Nothing but the executable may stay on disk, and only where named.
    EXPECT_EQ(io.disk.size(), c.exeKept ? 1u : 0u);
    // The path is made of the work folder, the separator, the tick text and the last part of the
    // URL path: C:\games, a backslash, 1234 and game.exe.
    if (c.exeKept) {
      EXPECT_EQ(io.disk.begin()->first, "C:\\games\\1234game.exe");
    }
  }
}

// Every case serves a good 1.1 build, so the stop alone explains the outcome. A stop during a
// fetch is reported as the failure of that fetch. During "verify" the fake still answers true, so
// it is the run that has to notice the stop and remove the download before preparing the swap.
TEST(UpdateRunTest, AStopIsHonouredUpToTheSwapOnly) {
  const struct {
    // The step that raises the stop still runs and is logged. With "fetch /game.exe.sig" the fetch
    // is cancelled, the executable fetched before it is removed, and the log ends with "remove
    // game.exe".
    const char* stopBefore;
    UpdateOutcome outcome;
    const char* lastStep;
    bool exeKept;
  } cases[] = {
      {"fetch /v.txt", UpdateOutcome::VersionFetchFailed, "fetch /v.txt", false},
      {"fetch /game.exe", UpdateOutcome::ExeFetchFailed, "fetch /game.exe", false},
      {"fetch /game.exe.sig", UpdateOutcome::SignatureFailed, "remove game.exe", false},
      // Verified, but the stop came first: the download goes.
      {"verify", UpdateOutcome::Stopped, "remove game.exe", false},
      // Past the last stop point the swap is prepared and stays ready.
      {"prepare game.exe", UpdateOutcome::Ready, "prepare game.exe", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopBefore);
    FakeIo io;
    Serve(io, "1.1", "1.1", kGoodSignature);
    io.stopBefore = c.stopBefore;
    PreparedSwap swap;
    EXPECT_EQ(RunUpdateSteps(Request(), io, swap), c.outcome);
    // The last entry shows that nothing but the clean-up, where there is any, follows the stop.
    EXPECT_EQ(io.log.back(), c.lastStep);
    EXPECT_EQ(io.disk.size(), c.exeKept ? 1u : 0u);
  }
}

// The server has everything for a successful update, so the empty folder is the one reason left
// for the run to end.
TEST(UpdateRunTest, NoFolderMeansNoCheck) {
  FakeIo io;
  Serve(io, "1.1", "1.1", kGoodSignature);
  UpdateRequest request = Request();
  request.workDir.clear();
  PreparedSwap swap;
  // The outcome is the same as for a version file that could not be fetched; the empty log is what
  // tells the two apart.
  EXPECT_EQ(RunUpdateSteps(request, io, swap), UpdateOutcome::VersionFetchFailed);
  EXPECT_TRUE(io.log.empty());
}

// The Linux client's downloads: in its folder, joined with its separator.
TEST(UpdateRunTest, DownloadsGoIntoTheFolderJoinedWithItsSeparator) {
  // FakeIo::Name splits at a backslash, which these paths do not have, so this test looks at the
  // path handed over in swap and not at the log.
  FakeIo io;
  Serve(io, "1.1", "1.1", kGoodSignature);
  UpdateRequest request = Request();
  request.workDir = "/home/p/Game";
  request.separator = '/';
  // Goes in front of the file name as it stands, with nothing added between the two.
  request.tickText = ".u-Ab3xYz-";
  PreparedSwap swap;
  // Asserted, because the path in swap is filled in by a successful preparation and means nothing
  // without one.
  ASSERT_EQ(RunUpdateSteps(request, io, swap), UpdateOutcome::Ready);
  EXPECT_EQ(swap.downloadPath, "/home/p/Game/.u-Ab3xYz-game.exe");
}

// The return value says whether there is a message to post. A stop has none, so the message is not
// looked at in that case.
TEST(UpdateRunTest, EachOutcomeHasItsMessageButAStop) {
  const struct {
    UpdateOutcome outcome;
    bool posted;
    unsigned int message;
  } cases[] = {
      {UpdateOutcome::VersionFetchFailed, true, WM_UPDATE_VERSION_FETCH_FAILED},
      {UpdateOutcome::VersionReadFailed, true, WM_UPDATE_VERSION_READ_FAILED},
      {UpdateOutcome::NotNewer, true, WM_UPDATE_NOT_NEWER},
      {UpdateOutcome::ExeFetchFailed, true, WM_UPDATE_EXE_FETCH_FAILED},
      {UpdateOutcome::SignatureFailed, true, WM_UPDATE_SIGNATURE_FAILED},
      {UpdateOutcome::ScriptFailed, true, WM_UPDATE_SCRIPT_FAILED},
      {UpdateOutcome::Ready, true, WM_UPDATE_READY},
      {UpdateOutcome::Stopped, false, 0},
  };
  for (const auto& c : cases) {
    // A marker: a call that returned true without setting the message would leave 12345 here, and
    // the comparison below would see it.
    unsigned int message = 12345;
    EXPECT_EQ(UpdateOutcomeMessage(c.outcome, message), c.posted);
    if (c.posted) {
      EXPECT_EQ(message, c.message);
    }
  }
}

}  // namespace

// The report says why a run ended, finer than its outcome; its line (the
// update log's, the Linux client's standard error) names the cause.
TEST(UpdateRunTest, ReportsWhyItEnded) {
  // Several reasons share one outcome: a missing signature, a missing key, a bad signature and a
  // build of the wrong version all refuse the update, but each needs its own reason and wording.
  // The version read from the build is held against both the local and the announced one: 1.0 is
  // not newer than 1.0, and 1.2 is newer but is not the announced 1.1.
  const struct {
    const char* name;
    std::string announced, built, signature, key;
    const char* missing;  // a URL path the server does not have
    SwapPreparation preparation;
    UpdateReason reason;
    // A part of the report's text, not all of it, so a case pins the cause and leaves the words
    // around it free.
    const char* says;
  } cases[] = {
      {"no version file yet", "1.1", "1.1", kGoodSignature, kGoodKey, "/v.txt", SwapPreparation::Ready,
       UpdateReason::VersionFetch,
       "no update: the version file /v.txt could not be fetched: HTTP status 404"},
      {"nothing newer", "1.0", "1.1", kGoodSignature, kGoodKey, nullptr, SwapPreparation::Ready,
       UpdateReason::NotNewer, "nothing newer: the server announces 1.0, this build is 1.0"},
      {"not major.minor", "v1.1", "1.1", kGoodSignature, kGoodKey, nullptr, SwapPreparation::Ready,
       UpdateReason::NotMajorMinor,
       "the version file's first line \"v1.1\" is not major.minor (read as 0.1)"},
      {"no build", "1.1", "1.1", kGoodSignature, kGoodKey, "/game.exe", SwapPreparation::Ready,
       UpdateReason::ExeFetch, "the server announces 1.1, but the build /game.exe could not be fetched"},
      {"no signature", "1.1", "1.1", kGoodSignature, kGoodKey, "/game.exe.sig", SwapPreparation::Ready,
       UpdateReason::SignatureFetch, "update refused: the signature /game.exe.sig could not be fetched"},
      {"no key", "1.1", "1.1", kGoodSignature, "", nullptr, SwapPreparation::Ready, UpdateReason::NoKey,
       "this build carries no updateKey"},
      {"bad signature", "1.1", "1.1", "forged", kGoodKey, nullptr, SwapPreparation::Ready,
       UpdateReason::SignatureBad, "the signature does not verify"},
      {"version not raised", "1.1", "1.0", kGoodSignature, kGoodKey, nullptr, SwapPreparation::Ready,
       UpdateReason::BuildNotNewer, "the signed build says version 1.0, not newer than this build's 1.0"},
      {"not the announced", "1.1", "1.2", kGoodSignature, kGoodKey, nullptr, SwapPreparation::Ready,
       UpdateReason::BuildNotAnnounced, "the signed build says version 1.2, the server announces 1.1"},
      {"another machine's", "1.1", "1.1", kGoodSignature, kGoodKey, nullptr, SwapPreparation::NotExpressible,
       UpdateReason::SwapNotExpressible, "no program for this machine"},
      {"ready", "1.1", "1.1", kGoodSignature, kGoodKey, nullptr, SwapPreparation::Ready, UpdateReason::Ready,
       "downloaded and verified 1.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIo io;
    Serve(io, c.announced, c.built, c.signature);
    // With nullptr the server keeps all three files.
    if (c.missing) io.server.erase(c.missing);
    io.preparation = c.preparation;
    UpdateRequest request = Request();
    request.updateKey = c.key;
    PreparedSwap swap;
    UpdateReport report;
    // The report is an optional last argument; the tests above run without it.
    const UpdateOutcome outcome = RunUpdateSteps(request, io, swap, &report);
    // The report repeats the returned outcome, so a caller that keeps the report alone still has
    // both.
    EXPECT_EQ(report.outcome, outcome);
    EXPECT_EQ(report.reason, c.reason);
    EXPECT_NE(UpdateReportText(report).find(c.says), std::string::npos) << UpdateReportText(report);
  }
}

// Without a folder to download into nothing is fetched, and the report
// carries the platform's reason when it gave one.
TEST(UpdateRunTest, NoFolderIsToldWithThePlatformsReason) {
  // The exact text is compared here, not a part of it, since the platform's reason has to follow
  // "no update: " unchanged.
  FakeIo io;
  Serve(io, "1.1", "1.1", kGoodSignature);
  UpdateRequest request = Request();
  request.workDir.clear();
  request.noWorkDirWhy = "the launcher's folder /games is not writable";
  PreparedSwap swap;
  UpdateReport report;
  EXPECT_EQ(RunUpdateSteps(request, io, swap, &report), UpdateOutcome::VersionFetchFailed);
  EXPECT_TRUE(io.log.empty());
  EXPECT_EQ(UpdateReportText(report), "no update: the launcher's folder /games is not writable");
  // The second run reuses the same report, so this also checks that the first run's reason does
  // not linger: without a platform reason the general wording takes its place.
  request.noWorkDirWhy.clear();
  RunUpdateSteps(request, io, swap, &report);
  EXPECT_EQ(UpdateReportText(report), "no update: no folder to download into");
}

// A server that cannot be reached is said to be so, with the transfer's own
// words.
TEST(UpdateRunTest, AnUnreachableServerIsToldWithItsError) {
  // The report is filled by hand, as the fake server has no way to refuse a connection.
  // NoConnection changes the opening words to "cannot reach the server", whereas a 404 for the
  // same file begins with "no update"; the detail follows in brackets.
  UpdateReport report;
  report.reason = UpdateReason::VersionFetch;
  report.urlPath = "/v.txt";
  report.fetch.error = FetchError::NoConnection;
  report.fetch.detail = "Connection refused";
  EXPECT_EQ(UpdateReportText(report),
            "cannot reach the server: the version file /v.txt could not be fetched: cannot connect "
            "(Connection refused)");
}
