#include "login/login_controller.h"

#include <utility>

#include "browser/web_origin.h"
#include "config/launcher_config.h"

LoginController::LoginController(const LauncherConfig& config, LoginView& view, LoginUrlForm urls,
                                 std::string exePath)
    : m_config(config),
      m_view(view),
      m_plan(PlanLoginWindow(config)),
      m_gameHeader(urls == LoginUrlForm::ParsedScheme ? HeaderWithParsedScheme(config.GetGameHeader())
                                                      : config.GetGameHeader()),
      m_exePath(std::move(exePath)) {}

void LoginController::Build() {
  m_view.SetTitle(GbkText(m_config.GetSettings().title));
  for (const LoginControlPlan& control : m_plan.controls) {
    if (control.kind == LoginControlKind::HtmlArea) {
      m_areas.push_back(&control);
    } else if (!m_view.AddButton(control)) {
      return;
    }
  }
}

void LoginController::BuildPageAreas() {
  if (m_areasBuilt || m_closed) return;
  m_areasBuilt = true;
  m_view.StartUpdateCheck();
  for (const LoginControlPlan* area : m_areas) {
    // The first area's page is the one whose hosts may hand over from a
    // frame; it is judged whether or not its view could be made.
    if (area == m_areas.front()) {
      const GlobalSettings& settings = m_config.GetSettings();
      m_handOffPolicy = HandOffPolicy(area->url, settings.bridgeHosts, settings.handOffHosts);
    }
    // An area's first navigation may already have handed over.
    if (m_closed) return;
    PageHostEvents& events = area == m_areas.front() ? static_cast<PageHostEvents&>(*this) : m_otherAreas;
    PageHost* page = m_view.AddPageArea(*area, events);
    if (!page) return;
    m_pages.push_back(page);
    if (m_closed) return;
    page->Navigate(GbkText(area->url));
  }
}

const LoginControlPlan* LoginController::Placeholder() const {
  return m_pageShown || m_areas.empty() ? nullptr : m_areas.back();
}

bool LoginController::OnNavigating(std::string_view url, bool topLevel, std::string_view frameDocumentUrl) {
  if (m_handedOver) return true;
  // Matching allocates; out of memory leaves the navigation to the engine,
  // as one that carries no marker.
  try {
    return JudgeNavigation(url, topLevel, frameDocumentUrl);
  } catch (...) {
    return true;
  }
}

bool LoginController::OnNavigating(FrameKind frame, const std::u16string& url,
                                   const std::u16string& fromDocument) {
  if (m_handedOver) return true;
  bool allowed = true;  // out of memory: as in OnNavigating above
  m_inPageEvent = true;
  try {
    const bool topLevel = frame == FrameKind::Top;
    allowed = JudgeNavigation(m_view.PageAddress(url).bytes, topLevel,
                              topLevel ? std::string() : AsciiUrl(fromDocument));
  } catch (...) {
  }
  m_inPageEvent = false;
  return allowed;
}

bool LoginController::TakesAddress(const std::u16string& url) {
  try {
    return IsHandOffMarker(m_view.PageAddress(url).bytes);
  } catch (...) {
    return false;
  }
}

bool LoginController::JudgeNavigation(std::string_view url, bool topLevel,
                                      std::string_view frameDocumentUrl) {
  std::string gameUrl;
  if (!HandOffGameUrl(std::string(url), m_gameHeader, gameUrl)) return true;
  if (!m_handOffPolicy.AllowsGame(gameUrl)) return false;
  // A frame of another host (an ad, a widget) does not choose the game: its
  // navigation goes on in the frame.
  if (!topLevel && !m_handOffPolicy.AllowsFrameDocument(frameDocumentUrl)) return true;
  m_handedOver = true;
  m_view.HandOver(GbkText(std::move(gameUrl)));
  m_closed = true;
  m_view.Close();
  return true;
}

bool LoginController::IsHandOffMarker(std::string_view url) const {
  std::string gameUrl;
  try {
    return HandOffGameUrl(std::string(url), m_gameHeader, gameUrl);
  } catch (...) {
    return false;
  }
}

void LoginController::OnDocumentComplete() {
  if (++m_documentsComplete != 1) return;
  const LoginControlPlan* placeholder = Placeholder();
  m_pageShown = true;
  for (PageHost* page : m_pages) page->Show(true);
  m_view.PageAreasShown(placeholder);
}

LoginKeyAction LoginController::OnKey(uint32_t virtualKey, bool ctrlDown, bool shiftDown) const {
  return ClassifyLoginKey(virtualKey, ctrlDown, shiftDown);
}

void LoginController::OnMinimizeCommand() { m_view.Minimize(); }

void LoginController::OnCloseCommand() {
  if (m_closed) return;
  if (m_view.AskQuestion(CloseQuestion(m_config.GetSettings(), m_exePath))) OnCloseRequested();
}

void LoginController::OnCloseRequested() {
  if (m_closed) return;
  m_closed = true;
  m_view.Close();
}

void LoginController::OnUpdateReady() {
  if (!m_handedOver) OnCloseRequested();
}
