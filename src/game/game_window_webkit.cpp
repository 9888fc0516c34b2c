#include "game/game_window_webkit.h"

#include "browser/web_view_webkit.h"
#include "config/archive_image_gtk.h"
#include "config/launcher_config.h"
#include "config/launcher_icon_gtk.h"
#include "config/windows_values_gtk.h"
#include "game/game_frame.h"
#include "game/script_commands.h"
#include "platform/placed_layout_gtk.h"
#include "platform/text_gtk.h"
#include "skin/skin_button_gtk.h"

namespace {

// A whole surface stretched onto dest, as StretchBlt draws a piece.
void StretchSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& dest) {
  if (!surface || dest.Width() <= 0 || dest.Height() <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, dest.left, dest.top);
  cairo_scale(cr, double(dest.Width()) / cairo_image_surface_get_width(surface),
              double(dest.Height()) / cairo_image_surface_get_height(surface));
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

GameWindowGtk::GameWindowGtk(const LauncherConfig& config, WebEnvironment& web, const std::string& startUrl)
    : m_config(config),
      m_web(web),
      m_controller(config, *this, m_lookup, m_lookup, &Utf16ToGbk, GbkText(startUrl)) {}

GameWindowGtk::~GameWindowGtk() { DestroyWidgets(); }

void GameWindowGtk::Run() {
  m_controller.Build();
  gtk_widget_show_all(m_window);
  ShowStateButtons();
  m_loop.Run();
  DestroyWidgets();
}

void GameWindowGtk::DestroyWidgets() {
  // The icon goes with its window, whichever way the window ends.
  m_tray.Remove();
  if (m_menu) gtk_widget_destroy(m_menu.get());
  m_menu.reset();
  if (m_window) gtk_widget_destroy(m_window);
  m_window = nullptr;
  m_buttons.clear();
}

namespace {

// The primary monitor's work area (without panels) or whole area.
Rect MonitorArea(bool workArea) {
  GdkRectangle area{0, 0, 800, 600};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor && workArea) gdk_monitor_get_workarea(monitor, &area);
  if (monitor && !workArea) gdk_monitor_get_geometry(monitor, &area);
  return RectFromOriginSize(area.x, area.y, area.width, area.height);
}

}  // namespace

Rect GameWindowGtk::WorkArea() const { return MonitorArea(true); }

Rect GameWindowGtk::ScreenRect() const { return MonitorArea(false); }

Size GameWindowGtk::WindowSize() const {
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
  return Size{width, height};
}

void GameWindowGtk::CoverWorkArea(const GbkText& windowText) {
  const GlobalSettings& settings = m_config.GetSettings();
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_set_decorated(window, FALSE);
  gtk_widget_set_app_paintable(m_window, TRUE);
  gtk_window_set_title(window, GbkToUtf8(windowText.bytes).c_str());
  g_signal_connect(m_window, "draw", G_CALLBACK(&GameWindowGtk::OnDraw), this);
  g_signal_connect(m_window, "configure-event", G_CALLBACK(&GameWindowGtk::OnConfigure), this);
  g_signal_connect(m_window, "key-press-event", G_CALLBACK(&GameWindowGtk::OnKeyPress), this);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(&GameWindowGtk::OnDelete), this);
  ConnectFrameEvents();
  m_layer = PlacedLayoutNew(1, 1);
  gtk_container_add(GTK_CONTAINER(m_window), m_layer);

  // Cover the work area; the smallest size the window may take is the
  // configured one, never more than the work area.
  const Rect work = WorkArea();
  const Size workSize{work.Width(), work.Height()};
  const Size minimum = MinimumWindowSize(settings.minGameWidth, settings.minGameHeight, workSize);
  GdkGeometry hints{};
  hints.min_width = minimum.width;
  hints.min_height = minimum.height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_move(window, work.left, work.top);
  gtk_window_resize(window, workSize.width, workSize.height);
}

bool GameWindowGtk::LoadSkin(const FramePieces& pieces) {
  if (LoadArchivePixbuf(m_config, "config/style.png", &m_sheet) != ArchiveImageResult::Ok) return false;
  for (size_t n = 0; n < pieces.size(); ++n) {
    const FramePiece& piece = pieces[n];
    // An empty piece (its edgeImage names no picture) is neither cut nor drawn.
    m_pieces[n] = CutSurface(m_sheet.get(), piece.source.left, piece.source.top, piece.width, piece.height);
  }
  m_frame = SizesOf(pieces);
  return true;
}

PageHost* GameWindowGtk::CreatePage(PageHostEvents& events) {
  const Rect work = WorkArea();
  const Rect r = BrowserRect(Size{work.Width(), work.Height()}, false, m_frame);
  m_page = std::make_unique<WebKitPageHost>(m_web.GameContext(), m_layer,
                                            PageArea{r.left, r.top, r.Width(), r.Height()}, events);
  return m_page.get();
}

bool GameWindowGtk::AddButton(const GameButtonPlan& planned) {
  const ButtonSprites& sprites = planned.sprites;
  SkinButtonGtk* button = SkinButtonGtk::Create(sprites.normal.Width(), sprites.normal.Height());
  const GdkPixbuf* sheet = m_sheet.get();
  const auto cut = [sheet](const Rect& r) { return CutSurface(sheet, r.left, r.top, r.Width(), r.Height()); };
  button->ApplyImages(cut(sprites.normal), cut(sprites.down), cut(sprites.over));
  button->SetCaption(GbkToUtf8(planned.caption.bytes), planned.captionColour);
  button->SetLinkType(planned.type);
  if (!planned.link.empty()) button->SetLinkUrl(planned.link.bytes);
  if (!planned.hint.empty()) button->SetHint(GbkToUtf8(planned.hint.bytes));
  button->SetEntryIndex(planned.entryIndex);
  const GameAction action = planned.action;
  button->SetOnClick([this, action] { m_controller.RunAction(action); });
  PlacedLayoutPut(m_layer, button->Widget(), 0, 0, sprites.normal.Width(), sprites.normal.Height());
  m_buttons.push_back(button);
  return true;
}

bool GameWindowGtk::AddLogo() {
  unique_gobject<GdkPixbuf> logo;
  if (LoadArchivePixbuf(m_config, "config/logo.png", &logo) != ArchiveImageResult::Ok) return false;
  m_logoRect = LogoRect(m_config.GetSettings(),
                        Size{gdk_pixbuf_get_width(logo.get()), gdk_pixbuf_get_height(logo.get())});
  m_logo = SurfaceFromPixbuf(logo.get());
  m_icon = LauncherIconOr(m_config, std::move(logo));
  gtk_window_set_icon(GTK_WINDOW(m_window), m_icon.get());
  return true;
}

void GameWindowGtk::FinishBuild(const std::vector<MenuItem>& settingsMenu) {
  BuildSettingsMenu(settingsMenu);
  m_sheet.reset();
  m_initialised = true;
}

void GameWindowGtk::SetTitle(const GbkText& text, Point origin, SkinColour colour) {
  m_titleText = text;
  m_titleOrigin = origin;
  m_titleColour = colour;
}

void GameWindowGtk::PaintNow() { gtk_widget_queue_draw(m_window); }

SkinButtonGtk* GameWindowGtk::FindButtonByType(int32_t type) const {
  for (SkinButtonGtk* button : m_buttons)
    if (button->LinkType() == type) return button;
  return nullptr;
}

void GameWindowGtk::LayoutChildren() {
  const Size size = WindowSize();
  m_laidOut = size;
  std::vector<size_t> indices;
  for (SkinButtonGtk* button : m_buttons) indices.push_back(button->EntryIndex());
  const ChildLayout layout = ComputeLayout(size, m_states.IsMaximized(), m_frame, m_config.GetGameButtons(),
                                           m_config.GetGamePics(), indices);
  for (size_t i = 0; i < m_buttons.size() && i < layout.buttons.size(); ++i) {
    const Rect& r = layout.buttons[i];
    PlacedLayoutMove(m_layer, m_buttons[i]->Widget(), r.left, r.top, r.Width(), r.Height());
  }
  if (m_page) {
    const Rect& b = layout.browser;
    m_page->Place(PageArea{b.left, b.top, b.Width(), b.Height()});
  }
  gtk_widget_queue_draw(m_window);
}

gboolean GameWindowGtk::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  const Size size{gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  gtk_render_background(style, cr, 0, 0, size.width, size.height);
  const PaintPlan plan = ComputePaintPlan(size, self->m_states.Mode(), self->m_frame);
  for (const PaintStep& step : plan.steps)
    if (step.piece >= 1 && step.piece <= kFramePieceCount)
      StretchSurface(cr, self->m_pieces[static_cast<size_t>(step.piece - 1)].get(), step.dest);
  if (!plan.drawTitle) return FALSE;
  // The logo, a child control on Windows, lies in the title band.
  if (self->m_logo) StretchSurface(cr, self->m_logo.get(), self->m_logoRect);
  if (!self->m_titleText.empty()) {
    // The desktop's interface font in bold, as the Windows window takes the
    // stock GUI font in bold.
    const unique_gobject<PangoLayout> layout(
        gtk_widget_create_pango_layout(widget, GbkToUtf8(self->m_titleText.bytes).c_str()));
    PangoFontDescription* font = pango_font_description_copy(
        pango_context_get_font_description(pango_layout_get_context(layout.get())));
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    const SkinColour& c = self->m_titleColour;
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    cairo_move_to(cr, self->m_titleOrigin.x, self->m_titleOrigin.y);
    pango_cairo_show_layout(cr, layout.get());
  }
  return FALSE;  // the buttons and the page draw on top
}

gboolean GameWindowGtk::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  if (self->m_initialised && !self->m_states.IsFullScreen() &&
      (event->width != self->m_laidOut.width || event->height != self->m_laidOut.height))
    self->LayoutChildren();
  return FALSE;
}

gboolean GameWindowGtk::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  // Ahead of the page: function keys are the window's (F5 never reloads),
  // whether or not one is bound to an action.
  if (event->keyval < GDK_KEY_F1 || event->keyval > GDK_KEY_F12) return FALSE;
  self->m_controller.OnFunctionKey(FunctionKey{static_cast<int>(event->keyval - GDK_KEY_F1) + 1});
  return TRUE;
}

gboolean GameWindowGtk::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The desktop's close command asks the close question, as the Windows
  // window's cancel does.
  static_cast<GameWindowGtk*>(data)->m_controller.AskAndClose();
  return TRUE;
}
