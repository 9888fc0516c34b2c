// The Linux client's start-up: the same steps as the Windows application
// object, on GTK.
//
//   1. the display: X11 (below), WebKit's renderer choice (below,
//      renderer_rules.h), GTK;
//   2. the leftovers of a self-update, in the current directory and beside
//      the executable;
//   3. the self-archive, config/cg.txt and config/main1.png, each failure
//      shown with the Windows client's caption and text in a message dialog
//      (and on standard error, for whoever started us from a terminal);
//      linkCount below 1 ends start-up without a word;
//   4. the desktop entries (desktop_entry_gtk.h);
//   5. the login window, unless firstUrl (more than 2 bytes) opens the game
//      window at once, with the update check that starts with its pages;
//      then the game window on the URL the login page handed over, if any;
//   6. once no window is open: a verified update is installed and its build
//      starts after this process has ended, in place of a restart the game
//      page asked for (update/update_checker_gtk.h).
//
// The process ends with 0 whichever way it ends, as the Windows client does,
// but for SIGTERM and SIGINT: it removes what it wrote and ends as the signal
// asks (OnTermination).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/desktop_entry_gtk.h"
#include "app/input_method_rules.h"
#include "app/renderer_rules.h"
#include "app/web_module_loader_gtk.h"
#include "config/archive_image_gtk.h"
#include "config/launcher_config.h"
#include "login/login_window_gtk.h"
#include "platform/executable_gtk.h"
#include "platform/message_box_gtk.h"
#include "platform/unique_gtk.h"
#include "update/update_leftovers.h"

namespace {

const char kStartupFailedCaption[] = u8"启动失败";
// How long the end of the process waits for an update check still running
// (it stops at its next step, and a blocked transfer is cancelled).
constexpr uint32_t kUpdateFinishWaitMs = 5000;

void ShowStartupFailure(const char* utf8Text) {
  std::fprintf(stderr, "%s: %s\n", kStartupFailedCaption, utf8Text);
  ShowMessageDialog(nullptr, utf8Text, kStartupFailedCaption, MessageButtons::Ok);
}

// A DRM render node (/dev/dri/renderD128 and on), through which GPU buffers
// are shared between the web process and this one.
bool HasRenderNode() {
  const std::unique_ptr<GDir, unique_detail::FreeWith<GDir, &g_dir_close>> dri(
      g_dir_open("/dev/dri", 0, nullptr));
  if (!dri) return false;
  while (const char* name = g_dir_read_name(dri.get()))
    if (g_str_has_prefix(name, "renderD")) return true;
  return false;
}

// Decided before GTK starts, for every desktop we may run on:
//
// - X11, also under Wayland (through Xwayland): the login window is a
//   per-pixel-alpha picture placed at the centre of the work area and
//   dragged by its picture, and the game window places itself over the work
//   area; Wayland gives clients neither their position nor the work area.
//   gdk_set_allowed_backends leaves GDK_BACKEND to a user who sets it.
// - WebKitGTK's DMA-BUF renderer stays on unless this machine is one where
//   it is known to show blank pages (renderer_rules.h says which and why:
//   turned off, a page that locks the pointer stops painting). A player's
//   WEBKIT_DISABLE_DMABUF_RENDERER wins. Web processes inherit the variable.
void ChooseDisplayBackends() {
  gdk_set_allowed_backends("x11");
  RenderingMachine machine;
  machine.playerChose = g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr;
  machine.nvidiaProprietary = access("/proc/driver/nvidia/version", F_OK) == 0;
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  machine.waylandSession = wayland && *wayland;
  machine.renderNode = HasRenderNode();
  for (const EnvironmentSetting& s : RendererEnvironment(machine)) g_setenv(s.name, s.value, FALSE);
}

// After gtk_init: the desktop's gtk-im-module setting has arrived by then,
// and no window has made an input method context yet
// (input_method_rules.h says what is chosen and why).
void ChooseInputMethod() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  gchar* setting = nullptr;
  g_object_get(settings, "gtk-im-module", &setting, nullptr);
  const char* environment = g_getenv("GTK_IM_MODULE");
  const char* xmodifiers = g_getenv("XMODIFIERS");
  const std::string module = InputMethodOverride(environment ? environment : "", setting ? setting : "",
                                                 xmodifiers ? xmodifiers : "");
  g_free(setting);
  if (!module.empty()) g_object_set(settings, "gtk-im-module", module.c_str(), nullptr);
}

void RemoveUpdateLeftovers() {
  char* current = g_get_current_dir();
  char* exe = g_file_read_link("/proc/self/exe", nullptr);
  for (const std::string& path : UpdateLeftoverPathsPosix(current ? current : "", exe ? exe : "")) {
    if (access(path.c_str(), F_OK) == 0) std::remove(path.c_str());
  }
  g_free(exe);
  g_free(current);
}

// The game window on url; true when its page asked for a restart.
bool RunGameWindow(const LauncherConfig& config, WebModuleLoader& web, const std::string& url) {
  WebModule* module = web.Get();
  return module && module->RunGameWindow(config, url);
}

// SIGTERM or SIGINT (the session ending, Ctrl+C in a terminal): what this
// process wrote goes first - the private web folder with the bridge, and the
// update check's downloads - then the process ends as the signal asks. Runs
// on the main loop (a GLib signal source), not in the signal handler, so it
// may do all that.
struct Termination {
  WebModuleLoader* web;
  int signal;
};

gboolean OnTermination(gpointer data) {
  const Termination* termination = static_cast<const Termination*>(data);
  termination->web->RemoveForTermination(kUpdateFinishWaitMs);
  std::signal(termination->signal, SIG_DFL);
  std::raise(termination->signal);
  _exit(0);  // only should the signal be blocked
}

void StartNewInstance() {
  char* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return;
  char* argv[] = {exe, nullptr};
  g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
  g_free(exe);
}

}  // namespace

int main(int argc, char** argv) {
  ChooseDisplayBackends();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "launcher: cannot open the display\n");
    return 1;
  }
  ChooseInputMethod();
  RemoveUpdateLeftovers();

  LauncherConfig config;
  config.SetFailureReporter(&ShowStartupFailure);
  if (!config.OpenSelfArchive()) return 0;
  if (!config.LoadAndParseConfig()) return 0;
  unique_gobject<GdkPixbuf> skin;
  // A picture that does not decode still opens the window, without a
  // picture, as the Windows client's login window opens on an image in an
  // error state.
  if (LoadArchivePixbuf(config, "config/main1.png", &skin) == ArchiveImageResult::Missing) return 0;

  // Its outcome never stops start-up.
  CreateDesktopEntriesIfMissing(config.GetSettings());

  // The web half loads when the first page is needed: after the login
  // window's first paint, or at once for firstUrl.
  WebModuleLoader web;
  Termination terminations[] = {{&web, SIGTERM}, {&web, SIGINT}};
  for (Termination& termination : terminations)
    g_unix_signal_add(termination.signal, &OnTermination, &termination);

  bool restart = false;
  // The login window while it runs: an update ready to install closes it.
  LoginWindowGtk* shownLogin = nullptr;
  if (SkipsLoginWindow(config.GetSettings())) {
    restart = RunGameWindow(config, web, config.GetSettings().firstUrl);
  } else {
    std::string gameUrl;
    {
      // The update check starts with the login window's pages, once the web
      // half is there, as the Windows login controls start it.
      LoginWindowGtk login(config, skin.get(), [&web, &config, &shownLogin]() -> LoginPages* {
        WebModule* module = web.Get();
        if (module)
          module->StartUpdateCheck(config, [&shownLogin] {
            if (shownLogin) shownLogin->CloseForUpdate();
          });
        return module;
      });
      shownLogin = &login;
      gameUrl = login.Run();
      shownLogin = nullptr;
    }
    if (!gameUrl.empty()) restart = RunGameWindow(config, web, gameUrl);
  }
  // No window is open any more: a verified update replaces this build now,
  // never while a game is being played. It takes the place of a restart:
  // the new build starts on its own, and a second start would race it.
  WebModule* module = web.Loaded();
  const bool updated = module && module->FinishUpdate(kUpdateFinishWaitMs);
  if (!updated && restart) StartNewInstance();
  return 0;
}
