// What the login window does, once for both platforms: the order it builds
// its controls in, its keys, its close flows and the hand-off decision. Each
// platform's login window is a LoginView: it makes what the controller asks
// for with its toolkit and turns its toolkit's events into the controller's
// On* calls. The controller holds no toolkit type and calls nothing but its
// view, so its behaviour is proven against a fake view (login_controller_test).
//
// Its life, as both windows drive it:
//   1. Build, when the window exists: the title, then the link buttons in
//      link order; a button that cannot be built stops the building there,
//      and only the page areas before it are kept for later.
//   2. The window is shown, painting the placeholder colour on the last of
//      those areas (Placeholder).
//   3. BuildPageAreas, once the window is on screen: the update check
//      starts, then the page areas are made in order, each hidden, and the
//      controller loads its page into each; the first that cannot be made
//      stops the rest. (Making a page area is the slowest part of the
//      window: the player sees the window first.)
//   4. The first page area's first complete document shows every area.
//   5. The first page area's navigations are judged by OnNavigating; one
//      that hands the game over ends the window, as do the close button's
//      question answered with OK, the desktop's close command and an update
//      ready to install.
// Each page area is a PageHost (browser/page_host.h) of whatever engine the
// view chose; the first one's events come to this controller, the others'
// to a listener that lets their pages go where they go.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/page_host.h"
#include "browser/text_kinds.h"
#include "config/close_question.h"
#include "login/hand_off.h"
#include "login/login_keys.h"
#include "login/login_plan.h"

class LauncherConfig;

class LoginView {
 public:
  // Both layers of the window take the title.
  virtual void SetTitle(const GbkText& title) = 0;
  // A planned button with its two pictures, its url and its type. False:
  // the building stops here (a button whose window exists stays, even
  // without pictures).
  virtual bool AddButton(const LoginControlPlan& button) = 0;
  // Starts the update check; asked once, before the first page area.
  virtual void StartUpdateCheck() = 0;
  // A planned page area, hidden, at its place, with its events to events
  // (which outlives the host); the controller then loads area.url into
  // it. The view owns the host. Null: no more areas are made.
  virtual PageHost* AddPageArea(const LoginControlPlan& area, PageHostEvents& events) = 0;
  // Every page area has been shown and the placeholder is no longer
  // painted: what it covered (placeholder, null when there was none) is
  // repainted.
  virtual void PageAreasShown(const LoginControlPlan* placeholder) = 0;
  // An address as the first page area's host reported it, in the bytes the
  // gameheader is compared with and the game URL is handed over in.
  virtual GbkText PageAddress(const std::u16string& url) = 0;
  // Both layers go to the taskbar.
  virtual void Minimize() = 0;
  // OK and Cancel, Cancel preselected; true for OK.
  virtual bool AskQuestion(const QuestionText& question) = 0;
  // The game URL the login page handed over; Close follows at once.
  virtual void HandOver(const GbkText& gameUrl) = 0;
  // Ends the login window. May be asked from inside an engine's event
  // (LoginController::InPageEvent says so): the window ends once that event
  // has returned.
  virtual void Close() = 0;

 protected:
  ~LoginView() = default;
};

// How the page's engine writes the URLs it reports. An engine that parses
// them first (WebKit) writes every scheme in lower case, so the gameheader
// is looked for as it would write it (HeaderWithParsedScheme); the system
// control reports them as the page wrote them.
enum class LoginUrlForm { AsWritten, ParsedScheme };

class LoginController final : private PageHostEvents {
 public:
  // config and view must outlive the controller. exePath: the running
  // executable's file (its name names the close question without initname).
  LoginController(const LauncherConfig& config, LoginView& view, LoginUrlForm urls, std::string exePath);
  LoginController(const LoginController&) = delete;
  LoginController& operator=(const LoginController&) = delete;

  // Step 1 above; once.
  void Build();
  // Step 3 above; once, later calls do nothing.
  void BuildPageAreas();

  // The area to paint in PlaceholderColor (the last page area planned
  // before the building stopped), until the first page shows; null when
  // there is none or the page shows.
  const LoginControlPlan* Placeholder() const;
  int32_t PlaceholderColor() const { return m_plan.placeholderColor; }

  // A navigation of the first page area to url is about to start: whether
  // it may go on. topLevel: the area's own document navigates; otherwise a
  // frame (or a document the engine cannot place), and frameDocumentUrl is
  // the document that asks ("" when unknown), which must be one of the
  // operator's to choose the game. A url that hands over (HandOffGameUrl,
  // HandOffPolicy) goes to the view and ends the window, and the navigation
  // goes on; a game the operator does not allow is refused (the marker is no
  // page to show either); everything else goes on. After the hand-off every
  // navigation goes on unjudged. Does not throw.
  bool OnNavigating(std::string_view url, bool topLevel, std::string_view frameDocumentUrl = {});
  // url carries the hand-off marker, whatever OnNavigating will decide (an
  // engine's rule for addresses that are no pages leaves these to the
  // window). Does not throw.
  bool IsHandOffMarker(std::string_view url) const;
  // The first page area completed a document (its own or a frame's).
  void OnDocumentComplete();
  // A key pressed while the login window has the focus, before the page
  // sees it: what to do with it (ClassifyLoginKey).
  LoginKeyAction OnKey(uint32_t virtualKey, bool ctrlDown, bool shiftDown) const;
  // The link buttons of type 2 and 3 were clicked.
  void OnMinimizeCommand();
  void OnCloseCommand();
  // The desktop's close command (Alt+F4, the window list): the window ends
  // as after a confirmed close.
  void OnCloseRequested();
  // An update waits to be installed: the window ends for it, unless the
  // page has handed over (the update then waits for the game window).
  void OnUpdateReady();

  bool HandedOver() const { return m_handedOver; }
  // A page area's host is reporting a navigation to this controller now.
  bool InPageEvent() const { return m_inPageEvent; }
  bool PageShown() const { return m_pageShown; }

 private:
  // The other page areas' pages go where they go, unjudged.
  class OtherAreaEvents final : public PageHostEvents {
    bool OnNavigating(FrameKind, const std::u16string&, const std::u16string&) override { return true; }
    bool TakesAddress(const std::u16string&) override { return false; }
    void OnDocumentComplete(FrameKind, const std::u16string&) override {}
    void OnBridgeCall(const std::u16string&, const std::vector<ScriptArg>&) override {}
    bool OnPageFullScreen(bool) override { return true; }
  };

  // PageHostEvents of the first page area: a navigation of its own document
  // (Top) or of a frame or a document the engine cannot place, with the
  // document it comes from. The hand-off marker is this window's to take.
  // A login page gets no bridge (no call reaches here) and may take its
  // full screen as its engine lets it.
  bool OnNavigating(FrameKind frame, const std::u16string& url, const std::u16string& fromDocument) override;
  bool TakesAddress(const std::u16string& url) override;
  void OnDocumentComplete(FrameKind, const std::u16string&) override { OnDocumentComplete(); }
  void OnBridgeCall(const std::u16string&, const std::vector<ScriptArg>&) override {}
  bool OnPageFullScreen(bool) override { return true; }

  bool JudgeNavigation(std::string_view url, bool topLevel, std::string_view frameDocumentUrl);

  const LauncherConfig& m_config;
  LoginView& m_view;
  const LoginPlan m_plan;
  const std::string m_gameHeader;  // as the engine reports URLs
  const std::string m_exePath;
  HandOffPolicy m_handOffPolicy;                 // from the first page area's URL
  std::vector<const LoginControlPlan*> m_areas;  // into m_plan: planned before a stop
  std::vector<PageHost*> m_pages;                // the view's, in the order made
  OtherAreaEvents m_otherAreas;
  bool m_areasBuilt = false;
  int m_documentsComplete = 0;
  bool m_pageShown = false;
  bool m_handedOver = false;
  bool m_closed = false;
  bool m_inPageEvent = false;
};
