#include "login/login_window_gtk.h"

#include "config/launcher_config.h"
#include "config/windows_values_gtk.h"
#include "login/login_picture_gtk.h"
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

// The runs of the picture's pixels with at least minAlpha. A cairo ARGB32
// pixel is one native-endian word with the alpha in its top byte, which is
// the fourth byte AlphaRuns reads on a little-endian machine; elsewhere the
// alpha is copied into that place first.
std::vector<SkinRun> PictureRuns(cairo_surface_t* picture, uint8_t minAlpha) {
  cairo_surface_flush(picture);
  const uint8_t* data = cairo_image_surface_get_data(picture);
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  if (!data) return {};
  if (G_BYTE_ORDER == G_LITTLE_ENDIAN) return AlphaRuns(data, width, height, stride, minAlpha);
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] =
          static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24);
  return AlphaRuns(rgba.data(), width, height, width * 4, minAlpha);
}

}  // namespace

LoginWindowGtk::LoginWindowGtk(const LauncherConfig& config, unique_surface skin,
                               std::function<LoginPages*()> loadPages, std::function<void()> startUpdateCheck)
    : m_config(config),
      m_loadPages(std::move(loadPages)),
      m_startUpdateCheck(std::move(startUpdateCheck)),
      m_skin(std::move(skin)),
      m_controller(config, *this, LoginUrlForm::ParsedScheme, ExecutableFileName()) {
  if (m_skin) {
    m_width = cairo_image_surface_get_width(m_skin.get());
    m_height = cairo_image_surface_get_height(m_skin.get());
  }
}

LoginWindowGtk::~LoginWindowGtk() {
  if (m_compositedHandler) g_signal_handler_disconnect(gdk_screen_get_default(), m_compositedHandler);
  if (m_areasSource) g_source_remove(m_areasSource);
  if (m_window) gtk_widget_destroy(m_window);
}

std::string LoginWindowGtk::Run() {
  MakeWindow();
  m_controller.Build();
  ApplyShape();
  gtk_widget_show_all(m_window);
  // The page areas follow once the window has been painted (OnDraw): they
  // start hidden anyway, and the placeholder shows where the page will be.
  m_loop.Run();
  gtk_widget_destroy(m_window);
  m_window = nullptr;
  m_pages.clear();
  m_pageRects.clear();
  m_buttons.clear();
  return m_gameUrl;
}

void LoginWindowGtk::MakeWindow() {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_widget_set_app_paintable(m_window, TRUE);
  GdkScreen* screen = gtk_widget_get_screen(m_window);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(m_window, rgba);
  gtk_widget_set_size_request(m_window, m_width, m_height);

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
}

std::string LoginWindowGtk::Shown(const std::string& gbk) { return GbkToUtf8(gbk); }

void LoginWindowGtk::SetTitle(const GbkText& title) {
  gtk_window_set_title(GTK_WINDOW(m_window), Shown(title.bytes).c_str());
}

bool LoginWindowGtk::AddButton(const LoginControlPlan& link) {
  unique_surface normal;
  if (LoadLoginPicture(m_config, SkinEntryName(link.normalPicture).c_str(), &normal) !=
      ArchiveImageResult::Ok)
    return false;
  const int width = cairo_image_surface_get_width(normal.get());
  const int height = cairo_image_surface_get_height(normal.get());
  SkinButtonGtk* button = SkinButtonGtk::Create(width, height);
  PlacedLayoutPut(m_layer, button->Widget(), kLoginControlsInset + link.x, kLoginControlsInset + link.y,
                  width, height);
  m_buttons.push_back(button);

  // From here on the button is kept, with or without pictures.
  unique_surface down;
  if (LoadLoginPicture(m_config, SkinEntryName(link.pressedPicture).c_str(), &down) != ArchiveImageResult::Ok)
    return false;
  button->ApplyImages(std::move(normal), std::move(down), nullptr);
  button->SetLinkUrl(link.url);
  button->SetLinkType(link.type);
  if (link.type == kLinkMinimize) button->SetOnClick([this] { m_controller.OnMinimizeCommand(); });
  if (link.type == kLinkClose) button->SetOnClick([this] { m_controller.OnCloseCommand(); });
  return true;
}

gboolean LoginWindowGtk::BuildAreasLater(gpointer data) {
  auto* self = static_cast<LoginWindowGtk*>(data);
  self->m_areasSource = 0;
  // What has been painted reaches the screen before the web half loads.
  gdk_display_flush(gtk_widget_get_display(self->m_window));
  self->m_controller.BuildPageAreas();
  self->ApplyShape();
  return G_SOURCE_REMOVE;
}

void LoginWindowGtk::StartUpdateCheck() {
  if (m_startUpdateCheck) m_startUpdateCheck();
}

PageHost* LoginWindowGtk::AddPageArea(const LoginControlPlan& area, PageHostEvents& events) {
  LoginPages* pages = m_loadPages ? m_loadPages() : nullptr;
  if (!pages) return nullptr;
  const PageArea at{kLoginControlsInset + area.x, kLoginControlsInset + area.y, area.width, area.height};
  std::unique_ptr<PageHost> page = pages->CreateLoginPage(m_layer, at, events);
  if (!page) return nullptr;
  // Hidden until the first document of the first area is complete.
  page->Show(false);
  // As the layout keeps it (it makes an empty size one pixel).
  m_pageRects.push_back(
      GdkRectangle{at.left, at.top, at.width > 0 ? at.width : 1, at.height > 0 ? at.height : 1});
  return m_pages.emplace_back(std::move(page)).get();
}

void LoginWindowGtk::PageAreasShown(const LoginControlPlan*) { gtk_widget_queue_draw(m_window); }

GbkText LoginWindowGtk::PageAddress(const std::u16string& url) {
  std::string gbk;
  // WebKit writes its addresses in ASCII (percent-encoded, hosts in their
  // xn-- form), which GBK keeps as it is. One with a character GBK lacks
  // would be no address of the operator's: it is judged as empty.
  if (!Utf16ToGbk(url, gbk)) gbk.clear();
  return GbkText(std::move(gbk));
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
    for (const SkinRun& run : PictureRuns(m_skin.get(), minAlpha))
      AddRect(region.get(), run.x, run.y, run.width, 1);
  }
  // The controls lie on a layer of their own on Windows and take the pointer
  // wherever they are, whatever the picture below them.
  std::vector<GdkRectangle> controls(m_pageRects);
  for (SkinButtonGtk* button : m_buttons) {
    GdkRectangle rect;
    if (PlacedLayoutGetRect(m_layer, button->Widget(), &rect)) controls.push_back(rect);
  }
  for (const GdkRectangle& rect : controls) AddRect(region.get(), rect.x, rect.y, rect.width, rect.height);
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
  if (self->m_skin) {
    cairo_set_source_surface(cr, self->m_skin.get(), 0, 0);
    cairo_paint(cr);
  }
  const LoginControlPlan* placeholder = self->m_controller.Placeholder();
  if (placeholder && placeholder->width > 0 && placeholder->height > 0) {
    SetSourceColorRef(cr, self->m_controller.PlaceholderColor());
    cairo_rectangle(cr, kLoginControlsInset + double(placeholder->x),
                    kLoginControlsInset + double(placeholder->y), placeholder->width, placeholder->height);
    cairo_fill(cr);
  }
  // The first paint is under way: the update check and the pages (and the
  // web half they need) follow once it is done.
  if (!self->m_areasScheduled) {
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

gboolean LoginWindowGtk::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  // Before the page: a handler of the window runs ahead of the window's own
  // handling, which hands the key to the focused view.
  // A modifier's own press counts as held, as the key state Windows reports
  // with that press already has it down.
  const guint key = event->keyval;
  const bool ctrl =
      (event->state & GDK_CONTROL_MASK) != 0 || key == GDK_KEY_Control_L || key == GDK_KEY_Control_R;
  const bool shift = (event->state & GDK_SHIFT_MASK) != 0 || key == GDK_KEY_Shift_L || key == GDK_KEY_Shift_R;
  const LoginController& controller = static_cast<LoginWindowGtk*>(data)->m_controller;
  return controller.OnKey(VirtualKeyOfKeyval(event->keyval), ctrl, shift) == LoginKeyAction::Drop;
}

gboolean LoginWindowGtk::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<LoginWindowGtk*>(data)->m_controller.OnCloseRequested();
  return TRUE;
}

void LoginWindowGtk::OnCompositedChanged(GdkScreen*, gpointer data) {
  auto* self = static_cast<LoginWindowGtk*>(data);
  self->ApplyShape();
  if (self->m_window) gtk_widget_queue_draw(self->m_window);
}

void LoginWindowGtk::Minimize() { gtk_window_iconify(GTK_WINDOW(m_window)); }

bool LoginWindowGtk::AskQuestion(const QuestionText& question) {
  return ShowMessageDialog(GTK_WINDOW(m_window), Shown(question.text), Shown(question.caption),
                           MessageButtons::OkCancel);
}
