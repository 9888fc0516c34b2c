// The translucent window pair. A CAlphaSkinDialog is a layered window whose
// whole appearance is one 32-bit picture with per-pixel alpha (soft edges
// and holes of the PNG show the desktop through); it carries no controls.
// Its companion, a CColorKeyDialog (color_key_dialog_win.h), is an owned popup
// kept exactly over the skin's client area: painted in a key colour that
// the system makes fully transparent, so only the controls placed on it
// show, floating over the picture. The pair moves and sizes as one.
//
// Life of the pair: WM_CREATE centres the window on the work area for the
// picture's size, creates the companion (its controls are built inside),
// drops the caption and places the window; WM_INITDIALOG composes the
// picture once into the layered window. Nothing is drawn on WM_PAINT.
#pragma once

#include <windows.h>
// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <memory>

#include "platform/dialog_win.h"

class CColorKeyDialog;

// How a drawing placed over the picture would ask for the layered image to
// be composed again. Nothing draws over the login picture today, so nothing
// calls it and the picture is composed once, at WM_INITDIALOG; the
// interface stays as the window's extension point.
class IRenderSink {
 public:
  virtual ~IRenderSink() = default;
  virtual void OnRenderRequest() = 0;
};

class CAlphaSkinDialog : public Dialog, public IRenderSink {
 public:
  // Owns image (which may be null or in an error state: the window then has
  // no size and shows nothing).
  CAlphaSkinDialog(UINT templateId, std::unique_ptr<Gdiplus::Image> image, Window* parent);
  ~CAlphaSkinDialog() override;

  // Composes the picture onto a transparent 32-bit surface and makes it the
  // window's appearance (UpdateLayeredWindow, per-pixel alpha), adding
  // WS_EX_LAYERED when missing. False when nothing could be applied; the
  // window then keeps its previous appearance.
  bool RenderLayered();
  void OnRenderRequest() override { RenderLayered(); }

  CColorKeyDialog* GetCompanion() const { return m_pCompanion.get(); }
  int GetImageWidth() const;
  int GetImageHeight() const;

 protected:
  // The companion object, not yet its window (this dialog creates that
  // with the companion's own template and parent); null for none. The
  // dialog owns the result.
  virtual CColorKeyDialog* CreateCompanion() = 0;
  // Once, right before the first render.
  virtual void PrepareChildren() = 0;

  int OnCreate(CREATESTRUCTW* cs) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BLENDFUNCTION m_blend{};
  std::unique_ptr<Gdiplus::Image> m_pImage;
  std::unique_ptr<CColorKeyDialog> m_pCompanion;
};
