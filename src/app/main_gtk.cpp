// The Linux client's start-up: the sequence of app/launcher_startup.h on GTK.
// What is the Linux client's own:
//
//   - the display: X11 (below), WebKit's renderer choice (below,
//     renderer_rules.h), then GTK; without a display the process ends
//     with 1;
//   - the leftovers of a self-update, in the current directory and beside
//     the executable;
//   - each failure of the archive, config/cg.txt and config/main1.png is
//     shown with the Windows client's caption and text in a message dialog
//     (and on standard error, for whoever started us from a terminal);
//     main1.png is decoded on a thread of its own while the windows are
//     prepared (login/login_picture_gtk.h);
//   - the desktop entries (desktop_entry_gtk.h) stand for the shortcut;
//   - the web half (app/web_module_webkit.h) is loaded when it is first
//     needed: after the login window's first paint, for its update check
//     and its pages, or at once for firstUrl's game window;
//   - a verified update is installed once no window is open, and its build
//     starts after this process has ended (update/update_checker_webkit.h).
//
// The process ends with 0 whichever way it ends, as the Windows client does,
// but without a display and for SIGTERM and SIGINT: it removes what it
// wrote and ends as the signal asks (OnTermination).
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
#include "app/launcher_startup.h"
#include "app/renderer_rules.h"
#include "app/renderer_rules_gtk.h"
#include "app/web_module_loader_gtk.h"
#include "config/launcher_config.h"
#include "config/launcher_icon_gtk.h"
#include "login/login_picture_gtk.h"
#include "login/login_window_gtk.h"
#include "platform/executable.h"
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
//   WEBKIT_DISABLE_DMABUF_RENDERER wins. Where there is no render node the
//   page's layers are painted on the CPU (renderer_rules.h); a player's own
//   value stays. Web processes inherit the variables.
void ChooseDisplayBackends() {
  gdk_set_allowed_backends("x11");
  for (const EnvironmentSetting& s : RendererEnvironment(ProbeRenderingMachine()))
    g_setenv(s.name, s.value, FALSE);
}

// After gtk_init: the desktop's gtk-im-module setting has arrived by then,
// and before the first window, which makes the first input method context
// (input_method_rules.h says what is chosen and why). Reading the settings
// takes a while (GTK loads its theme with them): the login picture decodes
// meanwhile.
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

class LinuxStartup final : public StartupIo {
 public:
  LinuxStartup(int* argc, char*** argv) : m_argc(argc), m_argv(argv) {}

  bool PrepareProcess() override {
    ChooseDisplayBackends();
    if (!gtk_init_check(m_argc, m_argv)) {
      std::fprintf(stderr, "launcher: cannot open the display\n");
      return false;
    }
    return true;
  }

  void RemoveUpdateLeftovers() override {
    char* current = g_get_current_dir();
    for (const std::string& path : UpdateLeftoverPathsPosix(current ? current : "", ExecutablePath())) {
      if (access(path.c_str(), F_OK) == 0) std::remove(path.c_str());
    }
    g_free(current);
  }

  bool OpenArchive() override {
    m_config.SetFailureReporter(&ShowStartupFailure);
    return m_config.OpenSelfArchive();
  }
  bool LoadConfig() override { return m_config.LoadAndParseConfig(); }
  // Decoded while the windows are prepared (LoginPictureDecoding). A
  // picture that does not decode still opens the window, without a picture,
  // as the Windows client's login window opens on an image in an error
  // state.
  bool LoadLoginPicture() override {
    return m_skin.Start(m_config, "config/main1.png") != ArchiveImageResult::Missing;
  }
  const GlobalSettings& Settings() const override { return m_config.GetSettings(); }

  // Its outcome never stops start-up.
  void MakeShortcut() override { CreateDesktopEntriesIfMissing(m_config); }

  void PrepareWindows() override {
    UseLauncherIconForWindows(m_config);
    ChooseInputMethod();
    for (Termination& termination : m_terminations)
      g_unix_signal_add(termination.signal, &OnTermination, &termination);
  }

  std::string RunLoginWindow() override {
    // The update check starts with the login window's pages, once the web
    // half is there, as the Windows login controls start it.
    LoginWindowGtk login(
        m_config, m_skin.Finish(), [this]() -> LoginPages* { return m_web.Get(); },
        [this] {
          if (WebModule* module = m_web.Get())
            module->StartUpdateCheck(m_config, [this] { OnUpdateReady(); });
        });
    m_shownLogin = &login;
    std::string gameUrl = login.Run();
    m_shownLogin = nullptr;
    return gameUrl;
  }

  bool RunGameWindow(const std::string& url) override {
    WebModule* module = m_web.Get();
    return module && module->RunGameWindow(m_config, url);
  }

  bool FinishUpdate() override {
    WebModule* module = m_web.Loaded();
    return module && module->FinishUpdate(kUpdateFinishWaitMs);
  }

  void StartNewInstance() override {
    std::string exe = ExecutablePath();
    if (exe.empty()) return;
    char* argv[] = {exe.data(), nullptr};
    g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  // An update ready to install closes the login window while it runs.
  void OnUpdateReady() {
    if (m_shownLogin) m_shownLogin->CloseForUpdate();
  }

  int* m_argc;
  char*** m_argv;
  LauncherConfig m_config;
  LoginPictureDecoding m_skin;  // until handed to the login window
  LoginWindowGtk* m_shownLogin = nullptr;
  // The web half, loaded on first use; its written files go when it does.
  WebModuleLoader m_web;
  Termination m_terminations[2] = {{&m_web, SIGTERM}, {&m_web, SIGINT}};
};

}  // namespace

int main(int argc, char** argv) {
  LinuxStartup startup(&argc, &argv);
  return RunStartup(startup) == StartupEnd::Unprepared ? 1 : 0;
}
