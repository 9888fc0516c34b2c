// The baseline of the Linux page-load and memory measurements: a GTK window
// with one WebKitGTK web view of the login area's size loading the URL it is
// given, in WebKit's default context. The renderer bench gives it the game
// window's page size.
//   minimal_webkit_gtk URL [WIDTH HEIGHT]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2 && argc != 4) return 2;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const bool sized = argc == 4;
  gtk_window_set_default_size(GTK_WINDOW(window), sized ? std::atoi(argv[2]) : 236,
                              sized ? std::atoi(argv[3]) : 256);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
