// CSkinButton: the launcher's only button. An owner-drawn push button that
// shows one bitmap per state (normal, pressed, pointer over), tracks the
// pointer for the over picture, keeps the pushed look in step with the
// pointer while the left button is held, can carry a tooltip and a caption
// colour, and opens its link URL through the shell on every press (before
// the click is reported on release). Clicks reach the parent as ordinary
// BN_CLICKED commands with the control id; what they mean is the parent's
// business.
//
// Drawing: the system button class paints an owner-drawn button by sending
// WM_DRAWITEM to its parent, which hands it back to this object
// (Window::OnReflectedMessage), so the button draws itself in any parent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/unique_win.h"
#include "platform/window_win.h"

// How a press opens the link. The default asks the shell ("open",
// SW_SHOWNORMAL) and ignores its result; tests put an observer in its place.
// Returns the previous opener; null restores the shell.
using LinkOpener = void (*)(HWND button, const char* url);
LinkOpener SetLinkOpener(LinkOpener opener);

class CSkinButton : public Window {
 public:
  CSkinButton();
  ~CSkinButton() override;

  // A "BUTTON" window with an empty or given caption (system code page);
  // the owner-draw style is added whatever `style` says.
  bool Create(const char* caption, DWORD style, const RECT& rect, HWND parent, UINT id);
  bool Create(const char* caption, DWORD style, const RECT& rect, Window* parent, UINT id) {
    return Create(caption, style, rect, parent ? parent->m_hWnd : nullptr, id);
  }

  // Takes ownership of the three bitmaps (each may be null) and releases
  // the previous set first, so every call replaces all three. The window's
  // size stays as created.
  void ApplyImages(HBITMAP normal, HBITMAP down, HBITMAP over);
  HBITMAP GetNormalImage() const { return m_bmpNormal.get(); }
  HBITMAP GetDownImage() const { return m_bmpDown.get(); }
  HBITMAP GetOverImage() const { return m_bmpOver.get(); }

  // Stores url with every ";" replaced by "&"; empty: no link.
  void SetLinkUrl(const char* url);
  const std::string& GetLinkUrl() const { return m_strLinkUrl; }

  // Values the owner keeps in the button; no effect inside it.
  void SetLinkType(uint8_t type) { m_linkType = type; }
  uint8_t GetLinkType() const { return m_linkType; }
  void SetEntryIndex(int32_t index) { m_entryIndex = index; }
  int32_t GetEntryIndex() const { return m_entryIndex; }

  // The first call creates the tooltip with one tool covering the button;
  // later calls replace its text. False when the tooltip or tool could not
  // be made.
  bool SetHintText(const char* text);
  HWND GetHintWindow() const { return m_hint.get(); }

  // Returns the previous colour.
  COLORREF SetCaptionColor(COLORREF color);
  COLORREF GetCaptionColor() const { return m_captionColor; }

  bool IsHovering() const { return m_bHover; }
  bool IsPressTracking() const { return m_bPressTracking; }

  // Draws the button for one paint of the system button class.
  virtual void DrawItem(const DRAWITEMSTRUCT* item);

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  void ForwardToHint(UINT message, WPARAM wParam, LPARAM lParam);
  bool IsPushed();
  bool IsPointerOverButton(POINT screenPoint) const;
  HFONT CaptionFont();

  std::string m_strLinkUrl;
  bool m_bHover = false;          // pointer over the button, leave notification requested
  bool m_bPressTracking = false;  // left button went down here and has not come up
  unique_hwnd m_hint;             // tooltip: a popup owned by our top-level window
  unique_hbitmap m_bmpNormal;
  unique_hbitmap m_bmpDown;
  unique_hbitmap m_bmpOver;
  COLORREF m_captionColor;
  uint8_t m_linkType = 0;
  int32_t m_entryIndex = 0;
  unique_hfont m_captionFont;  // the menu font, made at the first paint
};
