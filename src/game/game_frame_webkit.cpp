// The Linux game window's frame: the portable hit test (game_frame.h) says
// what the pointer is over; an edge or corner hands the resize to the window
// manager (or to GDK's own emulation when none runs), the title band a move,
// and a double click in the band switches maximized and normal. The three
// states follow the portable state model; with a window manager the window
// also asks for the matching _NET_WM_STATE, so that panels and pagers see
// what the player sees, and moves itself there for desktops without one.
// The page's own full screen (requestFullscreen) is the window's full screen
// of the same model; F11 and the page's request never fight.
#include "config/launcher_config.h"
#include "game/game_frame.h"
#include "game/game_window_webkit.h"
#include "platform/placed_layout_gtk.h"
#include "skin/skin_button_gtk.h"

namespace {

// The edge a sizing hit code drags; false for every code that sizes nothing.
bool EdgeOfHitCode(HitCode code, GdkWindowEdge* edge) {
  switch (code) {
    case HitCode::Left:
      *edge = GDK_WINDOW_EDGE_WEST;
      return true;
    case HitCode::Right:
      *edge = GDK_WINDOW_EDGE_EAST;
      return true;
    case HitCode::Top:
      *edge = GDK_WINDOW_EDGE_NORTH;
      return true;
    case HitCode::TopLeft:
      *edge = GDK_WINDOW_EDGE_NORTH_WEST;
      return true;
    case HitCode::TopRight:
      *edge = GDK_WINDOW_EDGE_NORTH_EAST;
      return true;
    case HitCode::Bottom:
      *edge = GDK_WINDOW_EDGE_SOUTH;
      return true;
    case HitCode::BottomLeft:
      *edge = GDK_WINDOW_EDGE_SOUTH_WEST;
      return true;
    case HitCode::BottomRight:
      *edge = GDK_WINDOW_EDGE_SOUTH_EAST;
      return true;
    default:
      return false;
  }
}

const char* CursorName(CursorId id) {
  switch (id) {
    case CursorId::SizeNS:
      return "ns-resize";
    case CursorId::SizeWE:
      return "ew-resize";
    case CursorId::SizeNWSE:
      return "nwse-resize";
    case CursorId::SizeNESW:
      return "nesw-resize";
    case CursorId::Arrow:
      break;
  }
  return "default";
}

// The drag rule wants exactly the left button: no other button, no Shift
// or Ctrl.
bool OnlyLeftButton(guint state) {
  const guint others = GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_SHIFT_MASK | GDK_CONTROL_MASK;
  return (state & GDK_BUTTON1_MASK) && !(state & others);
}

}  // namespace

void GameWindowGtk::ConnectFrameEvents() {
  gtk_widget_add_events(m_window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(m_window, "button-press-event", G_CALLBACK(&GameWindowGtk::OnButtonPress), this);
  g_signal_connect(m_window, "motion-notify-event", G_CALLBACK(&GameWindowGtk::OnMotion), this);
}

Rect GameWindowGtk::WindowRect() const {
  int x = 0, y = 0;
  if (GdkWindow* own = gtk_widget_get_window(m_window))
    gdk_window_get_origin(own, &x, &y);
  else
    gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
  const Size size = WindowSize();
  return RectFromOriginSize(x, y, size.width, size.height);
}

void GameWindowGtk::MoveWindowTo(const Rect& r) {
  gtk_window_move(GTK_WINDOW(m_window), r.left, r.top);
  gtk_window_resize(GTK_WINDOW(m_window), r.Width(), r.Height());
}

gboolean GameWindowGtk::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  const int rootX = static_cast<int>(event->x_root);
  const int rootY = static_cast<int>(event->y_root);
  if (event->type == GDK_2BUTTON_PRESS) {
    // The placement's top is the window's own in both states it applies to:
    // maximized, the placement is the work area the window covers.
    if (!IsTitleBandDoubleClick(self->WindowRect().top, rootY, self->m_frame.TitleBandHeight(),
                                self->m_states.IsFullScreen()))
      return FALSE;
    if (self->m_states.IsMaximized())
      self->Restore();
    else
      self->Maximize();
    return TRUE;
  }
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  const HitCode hit = HitTest(self->WindowRect(), Point{rootX, rootY}, self->m_frame, self->m_states.Mode());
  GdkWindowEdge edge;
  if (!HitCodeSizes(hit) || !EdgeOfHitCode(hit, &edge)) return FALSE;
  // The window manager sizes the window within its minimum size hint. Until
  // the button is up the pointer's moves are its own, as they are the
  // system's sizing loop's on Windows: a corner in the title band must not
  // also start a move.
  self->m_sizing = true;
  gtk_window_begin_resize_drag(GTK_WINDOW(self->m_window), edge, static_cast<gint>(event->button), rootX,
                               rootY, event->time);
  return TRUE;
}

gboolean GameWindowGtk::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<GameWindowGtk*>(data);
  const Rect window = self->WindowRect();
  const int rootX = static_cast<int>(event->x_root);
  const int rootY = static_cast<int>(event->y_root);
  const Point client{rootX - window.left, rootY - window.top};
  if (!(event->state & GDK_BUTTON1_MASK)) self->m_sizing = false;
  if (self->m_sizing) return FALSE;
  const DragDecision drag =
      TitleBandDrag(OnlyLeftButton(event->state), client, self->m_states.IsMaximized(),
                    self->m_states.IsFullScreen(), self->m_frame.TitleBandHeight(), self->m_dragAnchor);
  if (drag.move) {
    // The window manager moves the window from here until the button is
    // released, as the Windows window follows the pointer. It is told the
    // drag began at the anchor, so the first step counts too.
    gtk_window_begin_move_drag(GTK_WINDOW(self->m_window), GDK_BUTTON_PRIMARY,
                               window.left + self->m_dragAnchor.x, window.top + self->m_dragAnchor.y,
                               event->time);
    return TRUE;
  }
  if ((event->state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) == 0)
    self->SetPointerCursor(
        static_cast<int>(HitTest(window, Point{rootX, rootY}, self->m_frame, self->m_states.Mode())));
  return FALSE;
}

void GameWindowGtk::SetPointerCursor(int hitCode) {
  if (hitCode == m_cursorHit) return;
  GdkWindow* own = gtk_widget_get_window(m_window);
  if (!own) return;
  m_cursorHit = hitCode;
  const CursorId id = CursorForHitCode(hitCode);
  unique_gobject<GdkCursor>& cursor = m_cursors[static_cast<size_t>(id)];
  if (!cursor) cursor.reset(gdk_cursor_new_from_name(gdk_window_get_display(own), CursorName(id)));
  gdk_window_set_cursor(own, cursor.get());
}

void GameWindowGtk::ShowStateButtons() {
  // Maximize and restore share a place; only the one that applies shows.
  for (SkinButtonGtk* button : m_buttons) {
    if (button->LinkType() == kButtonMaximize)
      gtk_widget_set_visible(button->Widget(), !m_states.IsMaximized());
    if (button->LinkType() == kButtonRestore)
      gtk_widget_set_visible(button->Widget(), m_states.IsMaximized());
  }
}

void GameWindowGtk::ShowChildrenForFullScreen(bool show) {
  for (SkinButtonGtk* button : m_buttons) gtk_widget_set_visible(button->Widget(), show);
}

void GameWindowGtk::Maximize() {
  const Rect work = WorkArea();
  Placement current;
  current.normalPosition = WindowRect();
  m_states.Maximize(current, work);
  ShowStateButtons();
  MoveWindowTo(work);
  gtk_window_maximize(GTK_WINDOW(m_window));
  LayoutChildren();
}

void GameWindowGtk::Restore() {
  const GlobalSettings& s = m_config.GetSettings();
  const Rect normal = m_states.Restore(WorkArea(), s.minGameWidth, s.minGameHeight);
  ShowStateButtons();
  gtk_window_unmaximize(GTK_WINDOW(m_window));
  MoveWindowTo(normal);
  LayoutChildren();
}

void GameWindowGtk::EnterFullScreen() {
  Placement current;
  current.normalPosition = WindowRect();
  const Rect screenArea = ScreenRect();
  // The window has no frame of the system's: its client area is the window.
  const Rect screen = FullScreenRect(current.normalPosition, current.normalPosition,
                                     Size{screenArea.Width(), screenArea.Height()});
  ShowChildrenForFullScreen(false);
  if (m_page) m_page->Place(PageArea{0, 0, screen.Width(), screen.Height()});
  const Placement target = m_states.EnterFullScreen(
      current, RectFromOriginSize(screenArea.left, screenArea.top, screen.Width(), screen.Height()));
  MoveWindowTo(target.normalPosition);
  gtk_window_fullscreen(GTK_WINDOW(m_window));
  gtk_widget_queue_draw(m_window);
}

void GameWindowGtk::LeaveFullScreen() {
  ShowChildrenForFullScreen(true);
  const GameWindowStates::FullScreenExit exit = m_states.LeaveFullScreen();
  gtk_window_unfullscreen(GTK_WINDOW(m_window));
  MoveWindowTo(exit.returnPlacement.normalPosition);
  if (exit.next == WindowMode::Maximized)
    Maximize();
  else
    Restore();
  // The window may return at the size it had in full screen: no configure
  // event would lay the children out again.
  LayoutChildren();
}

void GameWindowGtk::ToggleFullScreen() {
  if (!m_states.IsFullScreen()) {
    EnterFullScreen();
    return;
  }
  // F11 ends the page's full screen too: WebKit sees the window leave full
  // screen and takes the page's element out of it (the page hears
  // fullscreenchange); its leave-fullscreen then finds the window left.
  m_fullScreenByPage = false;
  LeaveFullScreen();
}

void GameWindowGtk::Minimize() { gtk_window_iconify(GTK_WINDOW(m_window)); }

// The engine's own handlers run after a true answer: they take the window
// to and from _NET_WM_STATE_FULLSCREEN, which the window has asked for
// already, and tell the page it is there. False refuses the page.
bool GameWindowGtk::PageFullScreen(bool enter) {
  if (enter) {
    // During F11 the page's request is just accepted: the window is there.
    if (!m_states.IsFullScreen()) {
      m_fullScreenByPage = true;
      EnterFullScreen();
    }
    return true;
  }
  if (!m_states.IsFullScreen()) return true;  // F11 has left already
  if (!m_fullScreenByPage) return false;      // F11's full screen stays: WebKit must not undo it
  m_fullScreenByPage = false;
  LeaveFullScreen();  // to the state before the page's request
  return true;
}
