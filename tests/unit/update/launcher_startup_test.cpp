// The client's start-up sequence over a fake platform: each case says which
// steps fail or what the windows answer, and the fake logs every step the
// sequence takes, so a test sees both where start-up ends and that nothing
// ran out of turn (no file touched before the process is prepared, no
// window after a failed read, no restart beside an update).
#include "app/launcher_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/launcher_config.h"

namespace {

using Log = std::vector<std::string>;

class FakeStartup : public StartupIo {
 public:
  std::string failing;   // the step (as logged) that fails
  std::string gameUrl;   // what the login window hands over
  bool restart = false;  // the game window's answer
  bool updateReady = false;
  GlobalSettings settings;
  Log log;

  bool PrepareProcess() override { return Step("prepare"); }
  void RemoveUpdateLeftovers() override { Step("leftovers"); }
  bool OpenArchive() override { return Step("archive"); }
  bool LoadConfig() override { return Step("config"); }
  bool LoadLoginPicture() override { return Step("picture"); }
  const GlobalSettings& Settings() const override { return settings; }
  void MakeShortcut() override { Step("shortcut"); }
  void PrepareWindows() override { Step("windows"); }
  std::string RunLoginWindow() override {
    Step("login");
    return gameUrl;
  }
  bool RunGameWindow(const std::string& url) override {
    Step("game " + url);
    return restart;
  }
  bool FinishUpdate() override { return Step("finish update") && updateReady; }
  void StartNewInstance() override { Step("restart"); }

 private:
  bool Step(const std::string& step) {
    log.push_back(step);
    return step != failing;
  }
};

const Log kPrepared{"prepare", "leftovers", "archive", "config", "picture", "shortcut", "windows"};

// The steps of a start-up that ends at `last` (a step of kPrepared).
Log Through(const std::string& last) {
  Log log;
  for (const std::string& step : kPrepared) {
    log.push_back(step);
    if (step == last) break;
  }
  return log;
}

Log Then(Log log, const Log& more) {
  log.insert(log.end(), more.begin(), more.end());
  return log;
}

struct StartupCase {
  const char* name;
  const char* failing;
  const char* firstUrl;
  const char* gameUrl;
  bool restart;
  bool updateReady;
  StartupEnd end;
  Log steps;
};

const StartupCase kCases[] = {
    {"process not prepared: nothing touched", "prepare", "", "", false, false, StartupEnd::Unprepared,
     Through("prepare")},
    {"bad archive", "archive", "", "", false, false, StartupEnd::Failed, Through("archive")},
    {"no config (or linkCount below 1)", "config", "", "", false, false, StartupEnd::Failed,
     Through("config")},
    {"no login picture", "picture", "", "", false, false, StartupEnd::Failed, Through("picture")},
    {"login closed without a game", "", "", "", false, false, StartupEnd::Ended,
     Then(kPrepared, {"login", "finish update"})},
    {"an update ready after a login without a game", "", "", "", false, true, StartupEnd::Updated,
     Then(kPrepared, {"login", "finish update"})},
    {"login, then the game", "", "", "http://g/", false, false, StartupEnd::Ended,
     Then(kPrepared, {"login", "game http://g/", "finish update"})},
    {"the game asks for a restart", "", "", "http://g/", true, false, StartupEnd::Restarted,
     Then(kPrepared, {"login", "game http://g/", "finish update", "restart"})},
    {"a pending update replaces the restart", "", "", "http://g/", true, true, StartupEnd::Updated,
     Then(kPrepared, {"login", "game http://g/", "finish update"})},
    {"firstUrl of 2 bytes shows the login window", "", "ab", "", false, false, StartupEnd::Ended,
     Then(kPrepared, {"login", "finish update"})},
    {"firstUrl opens the game at once", "", "abc", "", false, false, StartupEnd::Ended,
     Then(kPrepared, {"game abc"})},
    {"firstUrl's game restarts", "", "http://first/", "", true, true, StartupEnd::Restarted,
     Then(kPrepared, {"game http://first/", "restart"})},
};

TEST(RunStartup, TakesItsStepsInOrderAndEndsWhereTheyDecide) {
  for (const StartupCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeStartup io;
    io.failing = c.failing;
    io.settings.firstUrl = c.firstUrl;
    io.gameUrl = c.gameUrl;
    io.restart = c.restart;
    io.updateReady = c.updateReady;
    EXPECT_EQ(RunStartup(io), c.end);
    EXPECT_EQ(io.log, c.steps);
  }
}

}  // namespace
