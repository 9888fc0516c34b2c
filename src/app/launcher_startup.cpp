#include "app/launcher_startup.h"

#include "config/launcher_config.h"
#include "login/login_plan.h"

StartupEnd RunStartup(StartupIo& io) {
  if (!io.PrepareProcess()) return StartupEnd::Unprepared;
  io.RemoveUpdateLeftovers();
  if (!io.OpenArchive() || !io.LoadConfig() || !io.LoadLoginPicture()) return StartupEnd::Failed;
  io.MakeShortcut();
  io.PrepareWindows();

  // No login window, so no update check either.
  if (SkipsLoginWindow(io.Settings())) {
    if (!io.RunGameWindow(io.Settings().firstUrl)) return StartupEnd::Ended;
    io.StartNewInstance();
    return StartupEnd::Restarted;
  }
  const std::string gameUrl = io.RunLoginWindow();
  const bool restart = !gameUrl.empty() && io.RunGameWindow(gameUrl);
  if (io.FinishUpdate()) return StartupEnd::Updated;
  if (!restart) return StartupEnd::Ended;
  io.StartNewInstance();
  return StartupEnd::Restarted;
}
