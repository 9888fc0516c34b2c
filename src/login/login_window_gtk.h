// The login window of the Linux client: one undecorated GTK window that
// shows "config/main1.png" with per-pixel alpha and carries the login
// controls over it (the link buttons and the html areas with the operator's
// login page). It plays the part of the Windows window pair (the layered
// skin window and the colour-keyed controls layer above it) in one window:
//
//   - alpha: an RGBA visual, the picture painted with its alpha; where no
//     compositor blends it (a bare X11 desktop), a shape cut from the alpha
//     (pixels at least half opaque) gives the same outline. Only pixels with
//     some alpha take the pointer, as in a Windows layered window;
//   - placement: centred on the work area of the primary monitor;
//   - dragging: a press of the left button anywhere on the picture that is
//     not a control moves the window;
//   - controls: at their (x, y) from the link sections, counted from
//     kLoginControlsInset inside the picture's corner, as the Windows
//     controls layer lies over the client area inside the dialog frame;
//   - keys: ClassifyLoginKey before the page sees them;
//   - the hand-off: every navigation of the first html area is matched
//     against gameheader (HandOffGameUrl); the first that yields a web page
//     the HandOffPolicy lets through is stopped, its game URL is kept and
//     the window closes. WebKit does not tell a frame's navigation from the
//     page's before it starts: one started by a document of the operator's
//     own (its Referer) is taken at once; any other goes on, and is taken
//     only when it turns out to be the page's own load (a frame's loads in
//     the frame). A game URL the policy refuses stops the navigation and
//     the login page stays;
//   - pages: the html areas are made once the window has been painted,
//     through the web half of the client, which is loaded then (loading
//     WebKit costs more than starting GTK: the skin shows first);
//   - an update ready to install closes the window (CloseForUpdate).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>

#include "login/hand_off.h"
#include "login/login_pages_gtk.h"
#include "login/login_plan.h"
#include "platform/modal_loop_gtk.h"
#include "platform/unique_gtk.h"

class LauncherConfig;
class SkinButtonGtk;
class LoginWindowGtk : private LoginPageEvents {
 public:
  // skin: the decoded "config/main1.png" (a reference is taken), or null
  // when it did not decode: the window then has no picture.
  // loadPages: called once, when the first html area is made; null: the
  // pages cannot be shown (the window stays, without them).
  LoginWindowGtk(const LauncherConfig& config, GdkPixbuf* skin, std::function<LoginPages*()> loadPages);
  ~LoginWindowGtk();
  LoginWindowGtk(const LoginWindowGtk&) = delete;
  LoginWindowGtk& operator=(const LoginWindowGtk&) = delete;

  // Shows the window and runs until it closes. Returns the game URL the
  // login page handed over, or "" when the window was closed without one.
  std::string Run();

  // An update is ready to install: the window closes as when the player
  // closes it, unless the page has already handed over (the update then
  // waits for the end of the game window).
  void CloseForUpdate();

 private:
  void Build();
  void ApplyShape();
  bool AddLinkButton(const LoginControlPlan& link);
  void AddHtmlArea(LoginPages& pages, const LoginControlPlan& link);
  void ShowPage();
  void AskAndClose();
  void Minimize();

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void OnCompositedChanged(GdkScreen* screen, gpointer self);
  static gboolean BuildAreasLater(gpointer self);
  bool OnNavigation(const char* uri, const char* starterUri) override;
  bool IsHandOff(const char* uri) override;
  bool OnPageLoadStarted(const char* uri) override;
  void OnLoadFinished() override;
  void HandOver(std::string gameUrl);

  const LauncherConfig& m_config;
  std::function<LoginPages*()> m_loadPages;
  unique_gobject<GdkPixbuf> m_skin;
  unique_surface m_skinSurface;
  int m_width = 1;
  int m_height = 1;
  std::string m_gameHeader;       // as WebKit reports URLs (HeaderWithParsedScheme)
  HandOffPolicy m_handOffPolicy;  // from the first html area's URL
  GtkWidget* m_window = nullptr;
  GtkWidget* m_layer = nullptr;  // PlacedLayout: the controls, kLoginControlsInset inside the picture
  std::vector<SkinButtonGtk*> m_buttons;  // owned by their widgets
  std::vector<GtkWidget*> m_views;        // html areas, in creation order
  LoginPlan m_plan;
  std::vector<const LoginControlPlan*> m_pendingAreas;  // into m_plan
  GdkRectangle m_htmlArea{};  // the last html area, painted in loginCenterColor until the page shows
  bool m_pageShown = false;
  bool m_areasScheduled = false;
  guint m_areasSource = 0;  // BuildAreasLater, while pending
  bool m_handedOff = false;
  std::string m_gameUrl;
  ModalLoop m_loop;
  gulong m_compositedHandler = 0;
};
