#include "login/login_window_gtk.h"

#include "config/archive_image_gtk.h"
#include "config/close_question.h"
#include "config/launcher_config.h"
#include "config/windows_values_gtk.h"
#include "login/hand_off.h"
#include "login/login_keys.h"
#include "platform/executable.h"
#include "platform/message_box_gtk.h"
#include "platform/placed_layout_gtk.h"
#include "platform/text_gtk.h"
#include "skin/skin_button_gtk.h"
#include "skin/skin_rules.h"

namespace {

// Without a compositor, pixels at least this opaque make the window's shape.
constexpr uint8_t kShapeAlpha = 128;

void AddRect(cairo_region_t* region, int x, int y, int width, int height) {
  const cairo_rectangle_int_t rect{x, y, width, height};
  cairo_region_union_rectangle(region, &rect);
}

}  // namespace

LoginWindowGtk::LoginWindowGtk(const LauncherConfig& config, GdkPixbuf* skin,
                               std::function<LoginPages*()> loadPages)
    : m_config(config),
      m_loadPages(std::move(loadPages)),
      m_skin(skin ? GDK_PIXBUF(g_object_ref(skin)) : nullptr) {
  if (m_skin) {
    m_width = gdk_pixbuf_get_width(m_skin.get());
    m_height = gdk_pixbuf_get_height(m_skin.get());
    m_skinSurface = SurfaceFromPixbuf(m_skin.get());
  }
  m_gameHeader = HeaderWithParsedScheme(config.GetGameHeader());
}

LoginWindowGtk::~LoginWindowGtk() {
  if (m_compositedHandler) g_signal_handler_disconnect(gdk_screen_get_default(), m_compositedHandler);
  if (m_areasSource) g_source_remove(m_areasSource);
  if (m_window) gtk_widget_destroy(m_window);
}

std::string LoginWindowGtk::Run() {
  Build();
  gtk_widget_show_all(m_window);
  // The page areas follow once the window has been painted (OnDraw): they
  // start hidden anyway, and the placeholder shows where the page will be.
  m_loop.Run();
  gtk_widget_destroy(m_window);
  m_window = nullptr;
  m_views.clear();
  m_buttons.clear();
  return m_gameUrl;
}

void LoginWindowGtk::CloseForUpdate() {
  if (!m_handedOff) m_loop.Quit();
}

void LoginWindowGtk::Build() {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_widget_set_app_paintable(m_window, TRUE);
  GdkScreen* screen = gtk_widget_get_screen(m_window);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(m_window, rgba);
  gtk_widget_set_size_request(m_window, m_width, m_height);
  gtk_window_set_title(window, GbkToUtf8(m_config.GetSettings().title).c_str());

  GdkRectangle work{0, 0, m_width, m_height};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &work);
  const SkinPoint at =
      CentreOnWorkArea(m_width, m_height, work.x, work.y, work.x + work.width, work.y + work.height);
  gtk_window_move(window, at.x, at.y);

  gtk_widget_add_events(m_window, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(m_window, "draw", G_CALLBACK(&LoginWindowGtk::OnDraw), this);
  g_signal_connect(m_window, "button-press-event", G_CALLBACK(&LoginWindowGtk::OnButtonPress), this);
  g_signal_connect(m_window, "key-press-event", G_CALLBACK(&LoginWindowGtk::OnKeyPress), this);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(&LoginWindowGtk::OnDelete), this);
  m_compositedHandler =
      g_signal_connect(screen, "composited-changed", G_CALLBACK(&LoginWindowGtk::OnCompositedChanged), this);

  m_layer = PlacedLayoutNew(m_width, m_height);
  gtk_container_add(GTK_CONTAINER(m_window), m_layer);

  // A button that cannot be built stops the building here; the page areas
  // before it are still made.
  m_plan = PlanLoginWindow(m_config);
  for (const LoginControlPlan& control : m_plan.controls) {
    if (control.kind == LoginControlKind::Button && !AddLinkButton(control)) break;
    if (control.kind == LoginControlKind::HtmlArea) {
      m_pendingAreas.push_back(&control);
      m_htmlArea = GdkRectangle{control.x, control.y, control.width, control.height};
    }
  }
  ApplyShape();
}

bool LoginWindowGtk::AddLinkButton(const LoginControlPlan& link) {
  unique_gobject<GdkPixbuf> normal;
  if (LoadArchivePixbuf(m_config, SkinEntryName(link.normalPicture).c_str(), &normal) !=
      ArchiveImageResult::Ok)
    return false;
  const int width = gdk_pixbuf_get_width(normal.get()), height = gdk_pixbuf_get_height(normal.get());
  SkinButtonGtk* button = SkinButtonGtk::Create(width, height);
  PlacedLayoutPut(m_layer, button->Widget(), kLoginControlsInset + link.x, kLoginControlsInset + link.y,
                  width, height);
  m_buttons.push_back(button);

  // From here on the button is kept, with or without pictures.
  unique_gobject<GdkPixbuf> down;
  if (LoadArchivePixbuf(m_config, SkinEntryName(link.pressedPicture).c_str(), &down) !=
      ArchiveImageResult::Ok)
    return false;
  button->ApplyImages(SurfaceFromPixbuf(normal.get()), SurfaceFromPixbuf(down.get()), nullptr);
  button->SetLinkUrl(link.url);
  button->SetLinkType(link.type);
  if (link.type == kLinkMinimize) button->SetOnClick([this] { Minimize(); });
  if (link.type == kLinkClose) button->SetOnClick([this] { AskAndClose(); });
  return true;
}

gboolean LoginWindowGtk::BuildAreasLater(gpointer data) {
  auto* self = static_cast<LoginWindowGtk*>(data);
  self->m_areasSource = 0;
  if (!self->m_loop.Quitting()) {
    // What has been painted reaches the screen before the web half loads.
    gdk_display_flush(gtk_widget_get_display(self->m_window));
    LoginPages* pages = self->m_loadPages ? self->m_loadPages() : nullptr;
    if (pages) {
      for (const LoginControlPlan* area : self->m_pendingAreas) self->AddHtmlArea(*pages, *area);
    }
    self->m_pendingAreas.clear();
    self->ApplyShape();
  }
  return G_SOURCE_REMOVE;
}

void LoginWindowGtk::AddHtmlArea(LoginPages& pages, const LoginControlPlan& link) {
  // Only the first area's navigations are matched against gameheader, and
  // its page is the one whose hosts may hand over from a frame.
  if (m_views.empty()) {
    const GlobalSettings& settings = m_config.GetSettings();
    m_handOffPolicy = HandOffPolicy(link.url, settings.bridgeHosts, settings.handOffHosts);
  }
  GtkWidget* view = pages.CreateLoginPage(GbkToUtf8(link.url), m_views.empty() ? this : nullptr);
  // Hidden until the first document of the first area is complete.
  gtk_widget_set_no_show_all(view, TRUE);
  PlacedLayoutPut(m_layer, view, kLoginControlsInset + link.x, kLoginControlsInset + link.y, link.width,
                  link.height);
  m_views.push_back(view);
}

void LoginWindowGtk::ShowPage() {
  m_pageShown = true;
  for (GtkWidget* view : m_views) gtk_widget_show(view);
  gtk_widget_queue_draw(m_window);
}

void LoginWindowGtk::ApplyShape() {
  if (!m_window) return;
  const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(m_window));
  // Composited: every pixel with some alpha takes the pointer and the
  // compositor blends the rest. Without: the outline is where the picture
  // is at least half opaque, and that is also where the pointer is taken.
  const uint8_t minAlpha = composited ? 1 : kShapeAlpha;
  unique_region region(cairo_region_create());
  if (m_skin) {
    for (const SkinRun& run : AlphaRuns(gdk_pixbuf_read_pixels(m_skin.get()), m_width, m_height,
                                        gdk_pixbuf_get_rowstride(m_skin.get()), minAlpha))
      AddRect(region.get(), run.x, run.y, run.width, 1);
  }
  // The controls lie on a layer of their own on Windows and take the pointer
  // wherever they are, whatever the picture below them.
  std::vector<GtkWidget*> controls(m_views);
  for (SkinButtonGtk* button : m_buttons) controls.push_back(button->Widget());
  for (GtkWidget* control : controls) {
    GdkRectangle rect;
    if (PlacedLayoutGetRect(m_layer, control, &rect))
      AddRect(region.get(), rect.x, rect.y, rect.width, rect.height);
  }
  gtk_widget_shape_combine_region(m_window, composited ? nullptr : region.get());
  gtk_widget_input_shape_combine_region(m_window, region.get());
}

gboolean LoginWindowGtk::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<LoginWindowGtk*>(data);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  if (self->m_skinSurface) {
    cairo_set_source_surface(cr, self->m_skinSurface.get(), 0, 0);
    cairo_paint(cr);
  }
  if (!self->m_pageShown && self->m_htmlArea.width > 0 && self->m_htmlArea.height > 0) {
    SetSourceColorRef(cr, self->m_config.GetSettings().loginCenterColor);
    cairo_rectangle(cr, kLoginControlsInset + double(self->m_htmlArea.x),
                    kLoginControlsInset + double(self->m_htmlArea.y), self->m_htmlArea.width,
                    self->m_htmlArea.height);
    cairo_fill(cr);
  }
  // The first paint is under way: the pages (and the web half they need)
  // follow once it is done.
  if (!self->m_areasScheduled && !self->m_pendingAreas.empty()) {
    self->m_areasScheduled = true;
    self->m_areasSource = g_idle_add(&LoginWindowGtk::BuildAreasLater, self);
  }
  return FALSE;  // the controls draw on top
}

gboolean LoginWindowGtk::OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // Presses on the controls never get here: they take their own.
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  gtk_window_begin_move_drag(GTK_WINDOW(widget), static_cast<gint>(event->button),
                             static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

gboolean LoginWindowGtk::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  // Before the page: a handler of the window runs ahead of the window's own
  // handling, which hands the key to the focused view.
  // A modifier's own press counts as held, as the key state Windows reports
  // with that press already has it down.
  const guint key = event->keyval;
  const bool ctrl =
      (event->state & GDK_CONTROL_MASK) != 0 || key == GDK_KEY_Control_L || key == GDK_KEY_Control_R;
  const bool shift = (event->state & GDK_SHIFT_MASK) != 0 || key == GDK_KEY_Shift_L || key == GDK_KEY_Shift_R;
  return ClassifyLoginKey(VirtualKeyOfKeyval(event->keyval), ctrl, shift) == LoginKeyAction::Drop;
}

gboolean LoginWindowGtk::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The desktop's close command ends the window like a confirmed close.
  static_cast<LoginWindowGtk*>(data)->m_loop.Quit();
  return TRUE;
}

void LoginWindowGtk::OnCompositedChanged(GdkScreen*, gpointer data) {
  auto* self = static_cast<LoginWindowGtk*>(data);
  self->ApplyShape();
  if (self->m_window) gtk_widget_queue_draw(self->m_window);
}

bool LoginWindowGtk::OnNavigation(const char* uri, const char* starterUri) {
  if (m_handedOff) return true;
  std::string gameUrl;
  // Nothing may unwind into GLib's C frames: matching the page's URL
  // allocates; out of memory there leaves the navigation to WebKit.
  try {
    if (!uri || !HandOffGameUrl(uri, m_gameHeader, gameUrl)) return false;
    // A game the operator does not allow: the marker is no address to load
    // either, so the login page stays as it is.
    if (!m_handOffPolicy.AllowsGame(gameUrl)) return true;
    // Not started by one of the operator's documents: it goes on, and
    // OnPageLoadStarted takes it if it is the page's own.
    if (!starterUri || !m_handOffPolicy.AllowsFrameDocument(starterUri)) return false;
  } catch (...) {
    return false;
  }
  // The navigation stops here: the marker is no address the page could load.
  HandOver(std::move(gameUrl));
  return true;
}

bool LoginWindowGtk::IsHandOff(const char* uri) {
  std::string gameUrl;
  try {
    return uri && HandOffGameUrl(uri, m_gameHeader, gameUrl);
  } catch (...) {
    return false;
  }
}

bool LoginWindowGtk::OnPageLoadStarted(const char* uri) {
  if (m_handedOff) return false;
  std::string gameUrl;
  try {
    if (!uri || !HandOffGameUrl(uri, m_gameHeader, gameUrl) || !m_handOffPolicy.AllowsGame(gameUrl))
      return false;
  } catch (...) {
    return false;
  }
  HandOver(std::move(gameUrl));
  return true;
}

void LoginWindowGtk::HandOver(std::string gameUrl) {
  m_handedOff = true;
  m_gameUrl = std::move(gameUrl);
  m_loop.Quit();
}

void LoginWindowGtk::OnLoadFinished() {
  if (!m_pageShown) ShowPage();
}

void LoginWindowGtk::Minimize() { gtk_window_iconify(GTK_WINDOW(m_window)); }

void LoginWindowGtk::AskAndClose() {
  const QuestionText question = CloseQuestion(m_config.GetSettings(), ExecutableFileName());
  if (AskQuestionGbk(GTK_WINDOW(m_window), question.text, question.caption)) m_loop.Quit();
}
