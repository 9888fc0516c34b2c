// The web half's side of app/web_module_webkit.h: built into the module the
// launcher loads, never into the executable.
#include <cstdio>

#include <memory>
#include <optional>

#include "app/web_module_webkit.h"
#include "browser/page_host_webkit.h"
#include "browser/web_view_webkit.h"
#include "config/launcher_config.h"
#include "game/game_window_webkit.h"
#include "update/update_checker_webkit.h"

namespace {

class WebModuleImpl final : public WebModule {
 public:
  void Init(const std::string& dataName, const std::string& bridgeDirectory) override {
    m_web.emplace();
    m_web->Init(dataName, bridgeDirectory);
  }

  std::unique_ptr<PageHost> CreateLoginPage(GtkWidget* layer, const PageArea& area,
                                            PageHostEvents& events) override {
    return std::make_unique<WebKitPageHost>(m_web->LoginContext(), layer, area, events);
  }

  bool RunGameWindow(const LauncherConfig& config, const std::string& url) override {
    GameWindowGtk window(config, *m_web, url);
    window.Run();
    return window.RestartRequested();
  }

  // Called from the login window's GTK callbacks: copying the settings
  // allocates, and out of memory there means no check this time.
  void StartUpdateCheck(const LauncherConfig& config, std::function<void()> onReady) override {
    if (m_update) return;
    try {
      m_update = std::make_unique<UpdateCheckerGtk>(config.GetSettings());
      m_update->SetListener([onReady = std::move(onReady)](UpdateOutcome outcome) {
        // The operator's only window on a check that players never see.
        std::fprintf(stderr, "launcher: %s\n", UpdateOutcomeText(outcome));
        if (outcome == UpdateOutcome::Ready && onReady) onReady();
      });
    } catch (...) {
      m_update.reset();
      return;
    }
    m_update->Start();
  }

  bool FinishUpdate(uint32_t waitMs) override { return ::FinishUpdate(m_update, waitMs); }

  void AbandonUpdate(uint32_t waitMs) override { ::AbandonUpdate(m_update, waitMs); }

  void Shutdown() override { m_web.reset(); }

 private:
  std::optional<WebEnvironment> m_web;
  std::unique_ptr<UpdateCheckerGtk> m_update;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) WebModule* launcher_web_module() {
  static WebModuleImpl module;
  return &module;
}
