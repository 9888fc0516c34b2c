// The skinned button of the Linux client: a drawing area that shows one
// picture per state (normal, pressed, pointer over) chosen by the same rule
// as the Windows button (ChooseButtonPicture), keeps the pushed look in step
// with the pointer while the left button is held (PushedStateChange), draws
// an optional caption, carries a tooltip, and opens its link with the
// desktop's browser on every press, before the click is reported on release.
//
// Ownership: the C++ object belongs to its widget (it is freed when the
// widget is destroyed), so views keep plain pointers to buttons whose widgets
// live in their window.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/unique_gtk.h"
#include "skin/skin_colour.h"

class SkinButtonGtk {
 public:
  // A new button of width x height pixels; put Widget() into a container.
  static SkinButtonGtk* Create(int width, int height);

  GtkWidget* Widget() const { return m_widget; }

  // Replaces the pictures (each may be empty).
  void ApplyImages(unique_surface normal, unique_surface down, unique_surface over);
  // UTF-8 caption, drawn centred in the caption colour (0x00BBGGRR).
  void SetCaption(const std::string& caption, SkinColour color);
  void SetHint(const std::string& utf8Text);
  // Stores url with every ";" replaced by "&" (MakeLinkUrl); empty: no link.
  void SetLinkUrl(const std::string& url);
  void SetLinkType(int32_t type) { m_linkType = type; }
  int32_t LinkType() const { return m_linkType; }
  void SetEntryIndex(size_t index) { m_entryIndex = index; }
  size_t EntryIndex() const { return m_entryIndex; }

  // Called on a click: released over the button after a press on it.
  void SetOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

 private:
  SkinButtonGtk() = default;
  ~SkinButtonGtk() = default;
  SkinButtonGtk(const SkinButtonGtk&) = delete;
  SkinButtonGtk& operator=(const SkinButtonGtk&) = delete;

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean OnCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer self);
  static gboolean OnPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
  static gboolean OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static void OnDestroy(gpointer self);
  bool IsInside(double x, double y) const;

  GtkWidget* m_widget = nullptr;
  unique_surface m_normal;
  unique_surface m_down;
  unique_surface m_over;
  std::string m_caption;
  SkinColour m_captionColor;
  std::string m_linkUrl;
  int32_t m_linkType = 0;
  size_t m_entryIndex = 0;
  bool m_hover = false;
  bool m_pressTracking = false;  // the left button went down here and has not come up
  bool m_pushed = false;         // drawn pressed
  std::function<void()> m_onClick;
};
