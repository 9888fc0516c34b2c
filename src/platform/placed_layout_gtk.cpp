/*
 * Implements a windowless GTK container as a GObject type with a list of child widgets and their
 * fixed rectangles. The public functions edit that list and queue a resize where needed; GTK then
 * calls back into the size functions, which report the stored size and hand each visible child its
 * rectangle. Rectangles are relative to the container's own corner.
 */
#include "platform/placed_layout_gtk.h"

#include <vector>

namespace {

// The pointer alone owns nothing: the container's reference is taken by gtk_widget_set_parent and
// dropped by gtk_widget_unparent.
struct Placed {
  GtkWidget* widget;
  GdkRectangle rect;
};

// The instance: GTK allocates it (g_object_new) and zero-fills it; the C++
// list is made in init and destroyed in finalize.
struct PlacedLayout {
  // Must stay the first member, since GObject casts treat the instance as its parent type.
  GtkContainer parent;
  std::vector<Placed>* children;
  int width;
  int height;
};

struct PlacedLayoutClass {
  GtkContainerClass parent;
};

// The macro finds placed_layout_init and placed_layout_class_init by name and defines the
// placed_layout_parent_class that Finalize chains to.
G_DEFINE_TYPE(PlacedLayout, placed_layout, GTK_TYPE_CONTAINER)

PlacedLayout* AsLayout(gpointer p) {
  return G_TYPE_CHECK_INSTANCE_CAST(p, placed_layout_get_type(), PlacedLayout);
}

void placed_layout_init(PlacedLayout* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  self->children = new std::vector<Placed>();
}

void Finalize(GObject* object) {
  delete AsLayout(object)->children;
  G_OBJECT_CLASS(placed_layout_parent_class)->finalize(object);
}

void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = AsLayout(widget)->width;
}

void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = AsLayout(widget)->height;
}

// Without a window of its own, the container must add its own offset to each child's: allocated at
// (10, 20), it places a child with rectangle (5, 6, 100, 30) at (15, 26), still 100 by 30.
void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  for (const Placed& child : *AsLayout(widget)->children) {
    if (!gtk_widget_get_visible(child.widget)) continue;
    // GTK wants every child measured before it is allocated.
    GtkRequisition ignored;
    gtk_widget_get_preferred_size(child.widget, &ignored, nullptr);
    GtkAllocation place{allocation->x + child.rect.x, allocation->y + child.rect.y, child.rect.width,
                        child.rect.height};
    gtk_widget_size_allocate(child.widget, &place);
  }
}

// Reached through gtk_container_add, which carries no rectangle: the child stays one pixel large
// at the corner until PlacedLayoutMove places it.
void Add(GtkContainer* container, GtkWidget* child) {
  PlacedLayoutPut(GTK_WIDGET(container), child, 0, 0, 1, 1);
}

void Remove(GtkContainer* container, GtkWidget* child) {
  std::vector<Placed>& children = *AsLayout(container)->children;
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->widget != child) continue;
    // Read before unparenting, which may drop the last reference and free the child. Afterwards
    // only the list entry is touched.
    const bool wasVisible = gtk_widget_get_visible(child);
    gtk_widget_unparent(child);
    children.erase(it);
    if (wasVisible) gtk_widget_queue_resize(GTK_WIDGET(container));
    return;
  }
}

void Forall(GtkContainer* container, gboolean, GtkCallback callback, gpointer data) {
  // The callback may remove the child it is given (destruction does).
  const std::vector<Placed> copy = *AsLayout(container)->children;
  for (const Placed& child : copy) callback(child.widget, data);
}

void placed_layout_class_init(PlacedLayoutClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = PreferredWidth;
  widget->get_preferred_height = PreferredHeight;
  widget->size_allocate = SizeAllocate;
  GtkContainerClass* container = GTK_CONTAINER_CLASS(klass);
  container->add = Add;
  container->remove = Remove;
  container->forall = Forall;
}

}  // namespace

GtkWidget* PlacedLayoutNew(int width, int height) {
  GtkWidget* layout = GTK_WIDGET(g_object_new(placed_layout_get_type(), nullptr));
  PlacedLayoutSetSize(layout, width, height);
  return layout;
}

void PlacedLayoutSetSize(GtkWidget* layout, int width, int height) {
  PlacedLayout* self = AsLayout(layout);
  // Sizes below 1 are raised to 1, here and for child rectangles, so 0 or a negative width never
  // reaches GTK.
  self->width = width > 0 ? width : 1;
  self->height = height > 0 ? height : 1;
  gtk_widget_queue_resize(layout);
}

void PlacedLayoutPut(GtkWidget* layout, GtkWidget* child, int x, int y, int width, int height) {
  AsLayout(layout)->children->push_back(
      Placed{child, GdkRectangle{x, y, width > 0 ? width : 1, height > 0 ? height : 1}});
  // Sinks the floating reference and, for a visible child, queues the resize that places it.
  gtk_widget_set_parent(child, layout);
}

void PlacedLayoutMove(GtkWidget* layout, GtkWidget* child, int x, int y, int width, int height) {
  for (Placed& placed : *AsLayout(layout)->children) {
    if (placed.widget != child) continue;
    placed.rect = GdkRectangle{x, y, width > 0 ? width : 1, height > 0 ? height : 1};
    gtk_widget_queue_resize(layout);
    return;
  }
}

bool PlacedLayoutGetRect(GtkWidget* layout, GtkWidget* child, GdkRectangle* rect) {
  for (const Placed& placed : *AsLayout(layout)->children) {
    if (placed.widget != child) continue;
    *rect = placed.rect;
    return true;
  }
  return false;
}
