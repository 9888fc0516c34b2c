// The login window of the Linux client, the GTK view of LoginController
// (login/login_controller.h, which decides what the window builds, when it
// closes and which navigation hands the game over): one undecorated GTK
// window that shows "config/main1.png" with per-pixel alpha and carries the
// login controls over it (the link buttons and the html areas with the
// operator's login page). It plays the part of the Windows window pair (the
// layered skin window and the colour-keyed controls layer above it) in one
// window:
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
//   - keys: the controller's rule, before the page sees them;
//   - pages: the html areas are page hosts made once the window has been
//     painted, through the web half of the client, which is loaded then
//     (loading WebKit costs more than starting GTK: the skin shows first),
//     after the update check has been started. Their events go to the
//     controller; WebKit's host reports a navigation it cannot place with
//     the document that started it, and the page's own once more when its
//     load starts (browser/page_host.h);
//   - text: the configuration's GBK bytes become GTK's UTF-8 in Shown, and
//     the addresses the pages report become GBK in PageAddress, nowhere
//     else;
//   - an update ready to install closes the window (CloseForUpdate).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "login/login_controller.h"
#include "login/login_pages_gtk.h"
#include "platform/modal_loop_gtk.h"
#include "platform/unique_gtk.h"

class LauncherConfig;
class SkinButtonGtk;

class LoginWindowGtk : private LoginView {
 public:
  // skin: the decoded "config/main1.png" (login/login_picture_gtk.h), or
  // null when it did not decode: the window then has no picture.
  // loadPages: gives the web half that makes the html areas, loaded on its
  // first call; null or a null result: the pages cannot be shown (the window
  // stays, without them). startUpdateCheck: called once, before the first
  // page area (may be null).
  LoginWindowGtk(const LauncherConfig& config, unique_surface skin, std::function<LoginPages*()> loadPages,
                 std::function<void()> startUpdateCheck);
  ~LoginWindowGtk();
  LoginWindowGtk(const LoginWindowGtk&) = delete;
  LoginWindowGtk& operator=(const LoginWindowGtk&) = delete;

  // Shows the window and runs until it closes. Returns the game URL the
  // login page handed over, or "" when the window was closed without one.
  std::string Run();

  // An update is ready to install: the window closes as when the player
  // closes it, unless the page has already handed over (the update then
  // waits for the end of the game window).
  void CloseForUpdate() { m_controller.OnUpdateReady(); }

 private:
  // LoginView
  void SetTitle(const GbkText& title) override;
  bool AddButton(const LoginControlPlan& button) override;
  void StartUpdateCheck() override;
  PageHost* AddPageArea(const LoginControlPlan& area, PageHostEvents& events) override;
  void PageAreasShown(const LoginControlPlan*) override;
  GbkText PageAddress(const std::u16string& url) override;
  void Minimize() override;
  bool AskQuestion(const QuestionText& question) override;
  void HandOver(const GbkText& gameUrl) override { m_gameUrl = gameUrl.bytes; }
  void Close() override { m_loop.Quit(); }

  // The configuration's bytes as GTK shows them.
  static std::string Shown(const std::string& gbk);

  void MakeWindow();
  void ApplyShape();
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void OnCompositedChanged(GdkScreen* screen, gpointer self);
  static gboolean BuildAreasLater(gpointer self);

  const LauncherConfig& m_config;
  std::function<LoginPages*()> m_loadPages;
  std::function<void()> m_startUpdateCheck;
  unique_surface m_skin;  // ARGB32
  int m_width = 1;
  int m_height = 1;
  LoginController m_controller;
  GtkWidget* m_window = nullptr;
  GtkWidget* m_layer = nullptr;  // PlacedLayout: the controls, kLoginControlsInset inside the picture
  std::vector<SkinButtonGtk*> m_buttons;           // owned by their widgets
  std::vector<std::unique_ptr<PageHost>> m_pages;  // html areas, in creation order
  std::vector<GdkRectangle> m_pageRects;           // theirs, in m_layer
  bool m_areasScheduled = false;
  guint m_areasSource = 0;  // BuildAreasLater, while pending
  std::string m_gameUrl;
  ModalLoop m_loop;
  gulong m_compositedHandler = 0;
};
