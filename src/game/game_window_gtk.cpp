#include "game/game_window_gtk.h"

#include "browser/web_view_gtk.h"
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

constexpr size_t kStartUrlField = 256;  // the Windows window's field, terminator included

// A whole surface stretched onto dest, as StretchBlt draws a piece.
void StretchSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& dest) {
  // The size test also keeps a zero scale away from cairo, which would put the context into an
  // error state and stop all later drawing on it.
  if (!surface || dest.Width() <= 0 || dest.Height() <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, dest.left, dest.top);
  // Maps the surface's own pixels onto dest: a piece 10 wide going to a dest 200 wide is scaled by
  // 20.
  cairo_scale(cr, double(dest.Width()) / cairo_image_surface_get_width(surface),
              double(dest.Height()) / cairo_image_surface_get_height(surface));
  cairo_set_source_surface(cr, surface, 0, 0);
  // The filter belongs to the source pattern, so it can only be set after the line above has made
  // that pattern.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  // No clip is needed: beyond the surface's edges the pattern is transparent, so only dest is
  // touched.
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

// A URL of 300 bytes keeps its first 255. The configuration and web environment are held by
// reference and must outlive the window.
GameWindowGtk::GameWindowGtk(const LauncherConfig& config, WebEnvironment& web, const std::string& startUrl)
    : m_config(config), m_web(web), m_startUrl(startUrl.substr(0, kStartUrlField - 1)) {}

GameWindowGtk::~GameWindowGtk() {
  AbandonLookup();
  DestroyWidgets();
}

void GameWindowGtk::Run() {
  Build();
  gtk_widget_show_all(m_window);
  // gtk_widget_show_all makes hidden children visible again, so the choice between the maximize
  // and restore buttons has to follow it.
  ShowStateButtons();
  m_loop.Run();
  // The widgets go as soon as the loop ends, while the object lives on for the caller to read
  // RestartRequested.
  DestroyWidgets();
}

void GameWindowGtk::DestroyWidgets() {
  // The icon goes with its window, whichever way the window ends.
  m_tray.Remove();
  // The reference held here keeps the menu object valid during the destroy; reset then gives it
  // up.
  if (m_menu) gtk_widget_destroy(m_menu.get());
  m_menu.reset();
  // This destroys the children too, so m_view and the borrowed button pointers would dangle and
  // are cleared below. The null m_window turns a second call into a no-op.
  if (m_window) gtk_widget_destroy(m_window);
  m_window = nullptr;
  m_view = nullptr;
  m_buttons.clear();
}

namespace {

// The primary monitor's work area (without panels) or whole area.
Rect MonitorArea(bool workArea) {
  // Stays the answer when the display reports no monitor at all.
  GdkRectangle area{0, 0, 800, 600};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // A display need not name a primary monitor; its first one then serves.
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
  // May not yet show a resize the window manager still has to carry out; OnConfigure lays out
  // again once it has.
  gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
  return Size{width, height};
}

bool GameWindowGtk::Build() {
  const GlobalSettings& settings = m_config.GetSettings();
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_set_decorated(window, FALSE);
  gtk_widget_set_app_paintable(m_window, TRUE);
  gtk_window_set_title(window, GbkToUtf8(settings.title).c_str());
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

  unique_gobject<GdkPixbuf> sheet;
  if (LoadArchivePixbuf(m_config, "config/style.png", &sheet) != ArchiveImageResult::Ok) return false;
  const auto pieces = ComputeFramePieces(m_config.GetEdgeImages(), m_config.GetGamePics());
  for (size_t n = 0; n < pieces.size(); ++n) {
    const FramePiece& piece = pieces[n];
    // An empty piece (its edgeImage names no picture) is neither cut nor drawn.
    m_pieces[n] = CutSurface(sheet.get(), piece.source.left, piece.source.top, piece.width, piece.height);
  }
  m_frame = SizesOf(pieces);

  const Rect browser = BrowserRect(workSize, false, m_frame);
  m_view = CreateWebView(m_web.GameContext());
  PlacedLayoutPut(m_layer, m_view, browser.left, browser.top, browser.Width(), browser.Height());
  m_policy = BridgePolicy(m_startUrl, settings.bridgeHosts);
  g_signal_connect(m_view, "user-message-received", G_CALLBACK(&GameWindowGtk::OnUserMessage), this);
  ConnectPageFullScreen();
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), GbkToUtf8(m_startUrl).c_str());

  if (!CreateButtons(sheet.get()) || !CreateLogo()) return false;

  m_titleText = settings.title.substr(0, kTitleTextLimit);
  m_titleOrigin = Point{settings.titlex, settings.titley};
  m_titleColor = settings.titleColor;
  m_shortcuts = BindShortcutKeys(m_config.GetGameButtons(), m_config.GetMenus());
  BuildSettingsMenu();
  m_initialised = true;
  Maximize();
  return true;
}

// Entries without a picture are skipped, so positions in m_buttons and in the configuration can
// differ. If entry 1 of 0, 1, 2 has none, the two buttons carry the entry indices 0 and 2.
bool GameWindowGtk::CreateButtons(const GdkPixbuf* sheet) {
  const auto& entries = m_config.GetGameButtons();
  const auto& pics = m_config.GetGamePics();
  for (size_t j = 0; j < entries.size(); ++j) {
    const GameButtonEntry& entry = entries[j];
    ButtonSprites sprites;
    if (!ComputeButtonSprites(entry, pics, sprites)) continue;  // names no picture: no button
    SkinButtonGtk* button = SkinButtonGtk::Create(sprites.normal.Width(), sprites.normal.Height());
    const auto cut = [sheet](const Rect& r) {
      return CutSurface(sheet, r.left, r.top, r.Width(), r.Height());
    };
    button->ApplyImages(cut(sprites.normal), cut(sprites.down), cut(sprites.over));
    button->SetCaption(GbkToUtf8(entry.title), entry.color);
    button->SetLinkType(entry.type);
    if (entry.type == kButtonLink || entry.type == kButtonScriptLink) button->SetLinkUrl(entry.url);
    if (!entry.tips.empty()) button->SetHint(GbkToUtf8(entry.tips));
    button->SetEntryIndex(j);
    const GameAction action = ButtonAction(entry.type);
    button->SetOnClick([this, action] { RunAction(action); });
    // The position is provisional; LayoutChildren sets the real one.
    PlacedLayoutPut(m_layer, button->Widget(), 0, 0, sprites.normal.Width(), sprites.normal.Height());
    m_buttons.push_back(button);
  }
  return true;
}

bool GameWindowGtk::CreateLogo() {
  unique_gobject<GdkPixbuf> logo;
  if (LoadArchivePixbuf(m_config, "config/logo.png", &logo) != ArchiveImageResult::Ok) return false;
  m_logoRect = LogoRect(m_config.GetSettings(),
                        Size{gdk_pixbuf_get_width(logo.get()), gdk_pixbuf_get_height(logo.get())});
  m_logo = SurfaceFromPixbuf(logo.get());
  m_icon = LauncherIconOr(m_config, std::move(logo));
  gtk_window_set_icon(GTK_WINDOW(m_window), m_icon.get());
  return true;
}

// The first match in creation order wins. The result is null when no entry has the type or its
// entry got no button, so callers must check.
SkinButtonGtk* GameWindowGtk::FindButtonByType(int32_t type) const {
  for (SkinButtonGtk* button : m_buttons)
    if (button->LinkType() == type) return button;
  return nullptr;
}

void GameWindowGtk::LayoutChildren() {
  const Size size = WindowSize();
  // OnConfigure compares new sizes with this one, so an event that only moves the window causes no
  // layout.
  m_laidOut = size;
  std::vector<size_t> indices;
  // The rectangles come back in the order of these indices, which lets the loop below pair them
  // with m_buttons by position.
  for (SkinButtonGtk* button : m_buttons) indices.push_back(button->EntryIndex());
  const ChildLayout layout = ComputeLayout(size, m_states.IsMaximized(), m_frame, m_config.GetGameButtons(),
                                           m_config.GetGamePics(), indices);
  for (size_t i = 0; i < m_buttons.size() && i < layout.buttons.size(); ++i) {
    const Rect& r = layout.buttons[i];
    PlacedLayoutMove(m_layer, m_buttons[i]->Widget(), r.left, r.top, r.Width(), r.Height());
  }
  if (m_view) {
    const Rect& b = layout.browser;
    PlacedLayoutMove(m_layer, m_view, b.left, b.top, b.Width(), b.Height());
  }
  // The stretched frame changes with the size, so the whole window is repainted, not just the
  // children.
  gtk_widget_queue_draw(m_window);
}

gboolean GameWindowGtk::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  const Size size{gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  gtk_render_background(style, cr, 0, 0, size.width, size.height);
  const PaintPlan plan = ComputePaintPlan(size, self->m_states.Mode(), self->m_frame);
  // Steps number the pieces from 1 and m_pieces counts from 0: piece 1 is m_pieces[0]. Numbers
  // outside the range are skipped.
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
        gtk_widget_create_pango_layout(widget, GbkToUtf8(self->m_titleText).c_str()));
    // The context owns its description, so the weight is changed on a copy. The layout takes its
    // own copy, so this one can be freed at once.
    PangoFontDescription* font = pango_font_description_copy(
        pango_context_get_font_description(pango_layout_get_context(layout.get())));
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    SetSourceColorRef(cr, self->m_titleColor);
    // The point is the top left corner of the text, not its baseline.
    cairo_move_to(cr, self->m_titleOrigin.x, self->m_titleOrigin.y);
    pango_cairo_show_layout(cr, layout.get());
  }
  return FALSE;  // the buttons and the page draw on top
}

gboolean GameWindowGtk::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  // In full screen the page covers the whole rectangle, and an ordinary layout would undo that.
  if (self->m_initialised && !self->m_states.IsFullScreen() &&
      (event->width != self->m_laidOut.width || event->height != self->m_laidOut.height))
    self->LayoutChildren();
  return FALSE;
}

gboolean GameWindowGtk::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  // Ahead of the page: function keys are the window's (F5 never reloads),
  // whether or not one is bound to an action.
  const uint32_t key = VirtualKeyOfKeyval(event->keyval);
  // The window sees a key before the focused child does; FALSE lets it travel on to the page.
  if (RouteKeyDown(key) != KeyRoute::FunctionKey) return FALSE;
  self->RunAction(ShortcutAction(self->m_shortcuts, key));
  return TRUE;
}

gboolean GameWindowGtk::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The desktop's close command asks the close question, as the Windows
  // window's cancel does.
  static_cast<GameWindowGtk*>(data)->AskAndClose();
  // TRUE stops GTK's default answer, destroying the window, so it survives when the player
  // declines.
  return TRUE;
}
