#include "skin/skin_button_gtk.h"

#include "browser/open_link_gtk.h"
#include "skin/skin_rules.h"

namespace {

// Names the widget's data slot that holds the button. Its destroy callback is what matters: the
// handlers get the object as their signal data, not through this key.
constexpr char kObjectKey[] = "launcher-skin-button";

}  // namespace

SkinButtonGtk* SkinButtonGtk::Create(int width, int height) {
  auto* button = new SkinButtonGtk();
  button->m_widget = gtk_drawing_area_new();
  gtk_widget_set_size_request(button->m_widget, width, height);
  // A drawing area does not select pointer events by itself; without this mask the press, motion
  // and crossing handlers would stay silent.
  gtk_widget_add_events(button->m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                              GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                              GDK_POINTER_MOTION_MASK);
  // The widget owns the object from here on.
  g_object_set_data_full(G_OBJECT(button->m_widget), kObjectKey, button, &SkinButtonGtk::OnDestroy);
  g_signal_connect(button->m_widget, "draw", G_CALLBACK(&SkinButtonGtk::OnDraw), button);
  g_signal_connect(button->m_widget, "enter-notify-event", G_CALLBACK(&SkinButtonGtk::OnCrossing), button);
  g_signal_connect(button->m_widget, "leave-notify-event", G_CALLBACK(&SkinButtonGtk::OnCrossing), button);
  g_signal_connect(button->m_widget, "button-press-event", G_CALLBACK(&SkinButtonGtk::OnPress), button);
  g_signal_connect(button->m_widget, "motion-notify-event", G_CALLBACK(&SkinButtonGtk::OnMotion), button);
  g_signal_connect(button->m_widget, "button-release-event", G_CALLBACK(&SkinButtonGtk::OnRelease), button);
  // The widget still has its floating reference, which the container it is put into takes over.
  return button;
}

// The one place the object is deleted: the destructor is private, and the widget's data slot calls
// this when it lets go of the button.
void SkinButtonGtk::OnDestroy(gpointer self) { delete static_cast<SkinButtonGtk*>(self); }

// The previous surfaces are released by the moves. The requested widget size stays as Create set
// it, whatever size the pictures have.
void SkinButtonGtk::ApplyImages(unique_surface normal, unique_surface down, unique_surface over) {
  m_normal = std::move(normal);
  m_down = std::move(down);
  m_over = std::move(over);
  if (m_widget) gtk_widget_queue_draw(m_widget);
}

void SkinButtonGtk::SetCaption(const std::string& caption, SkinColour color) {
  m_caption = caption;
  m_captionColor = color;
  gtk_widget_queue_draw(m_widget);
}

void SkinButtonGtk::SetHint(const std::string& utf8Text) {
  // A null text removes the tooltip, so an empty hint leaves none rather than a blank one.
  gtk_widget_set_tooltip_text(m_widget, utf8Text.empty() ? nullptr : utf8Text.c_str());
}

void SkinButtonGtk::SetLinkUrl(const std::string& url) { m_linkUrl = MakeLinkUrl(url); }

// Takes widget coordinates, which can be negative or too large while a held button drags the
// pointer outside. The far edges are excluded: at a width of 100, x = 99.5 is inside and x = 100
// is not.
bool SkinButtonGtk::IsInside(double x, double y) const {
  return x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(m_widget) &&
         y < gtk_widget_get_allocated_height(m_widget);
}

gboolean SkinButtonGtk::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<SkinButtonGtk*>(data);
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  const ButtonPicture picture =
      ChooseButtonPicture(ButtonLook{self->m_pushed, self->m_hover, self->m_normal != nullptr,
                                     self->m_down != nullptr, self->m_over != nullptr});
  cairo_surface_t* surface = nullptr;
  switch (picture) {
    case ButtonPicture::Down:
      surface = self->m_down.get();
      break;
    case ButtonPicture::Over:
      surface = self->m_over.get();
      break;
    case ButtonPicture::Normal:
      surface = self->m_normal.get();
      break;
    case ButtonPicture::Face:
      break;
  }
  if (surface) {
    // Stretched over the whole button, as the Windows button draws its
    // bitmap into the item rectangle.
    const double sx = double(width) / cairo_image_surface_get_width(surface);
    const double sy = double(height) / cairo_image_surface_get_height(surface);
    cairo_save(cr);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  } else {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_render_background(style, cr, 0, 0, width, height);
  }
  if (!self->m_caption.empty()) {
    unique_gobject<PangoLayout> layout(gtk_widget_create_pango_layout(widget, self->m_caption.c_str()));
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout.get(), &textWidth, &textHeight);
    const int shift = self->m_pushed ? 1 : 0;
    const SkinColour& c = self->m_captionColor;
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    cairo_move_to(cr, (width - textWidth) / 2 + shift, (height - textHeight) / 2 + shift);
    pango_cairo_show_layout(cr, layout.get());
  }
  return TRUE;
}

gboolean SkinButtonGtk::OnCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer data) {
  auto* self = static_cast<SkinButtonGtk*>(data);
  // While pressed, the pushed look follows the pointer (OnMotion) instead.
  const bool hover = event->type == GDK_ENTER_NOTIFY;
  if (self->m_pressTracking) {
    bool pushed = false;
    if (PushedStateChange(hover, self->m_pushed, &pushed)) self->m_pushed = pushed;
  } else {
    self->m_hover = hover;
  }
  gtk_widget_queue_draw(widget);
  return FALSE;
}

gboolean SkinButtonGtk::OnPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<SkinButtonGtk*>(data);
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  // A double click's second press is a press like the first.
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  // The over look is given up for the length of the press; OnRelease decides it anew.
  self->m_hover = false;
  self->m_pressTracking = true;
  self->m_pushed = true;
  gtk_widget_queue_draw(widget);
  // On the press, not the click: a link opens even when the owner gives the
  // click a meaning of its own.
  if (!self->m_linkUrl.empty()) OpenLinkWithDesktop(widget, self->m_linkUrl);
  return TRUE;
}

// Without a press this only sets the hover flag, should no enter event have done so; clearing it
// is left to OnCrossing. During a press the pushed look follows the pointer, and a redraw is
// queued only when it changes.
gboolean SkinButtonGtk::OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<SkinButtonGtk*>(data);
  if (!self->m_pressTracking) {
    if (!self->m_hover) {
      self->m_hover = true;
      gtk_widget_queue_draw(widget);
    }
    return FALSE;
  }
  bool pushed = false;
  if (PushedStateChange(self->IsInside(event->x, event->y), self->m_pushed, &pushed)) {
    self->m_pushed = pushed;
    gtk_widget_queue_draw(widget);
  }
  return TRUE;
}

gboolean SkinButtonGtk::OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<SkinButtonGtk*>(data);
  // A release without a tracked press is not ours and goes on to the parent.
  if (event->button != GDK_BUTTON_PRIMARY || !self->m_pressTracking) return FALSE;
  const bool clicked = self->IsInside(event->x, event->y);
  self->m_pressTracking = false;
  self->m_pushed = false;
  self->m_hover = clicked;
  gtk_widget_queue_draw(widget);
  // The owner may close the window from here; nothing of this object is
  // touched afterwards.
  if (clicked && self->m_onClick) {
    // Runs a copy, because the callback may destroy the widget and with it this object and its
    // m_onClick while the function is still executing.
    std::function<void()> onClick = self->m_onClick;
    onClick();
  }
  return TRUE;
}
