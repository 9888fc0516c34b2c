// The companion of a CAlphaSkinDialog (alpha_skin_dialog_win.h): a colour-keyed
// layered popup whose face is all key colour, and therefore invisible and
// click-through, so that only its controls show over the skin picture.
// Its template describes a popup without controls; subclasses create the
// controls when they initialise.
#pragma once

#include <windows.h>

#include "platform/dialog_win.h"
#include "platform/unique_win.h"

class CAlphaSkinDialog;

class CColorKeyDialog : public Dialog {
 public:
  // colorKey: 0x00BBGGRR, the colour the system makes fully transparent.
  // parent: the skin dialog, which becomes the owner of this popup.
  CColorKeyDialog(UINT templateId, COLORREF colorKey, Window* parent);
  ~CColorKeyDialog() override;

  void SetOwnerDialog(CAlphaSkinDialog* owner) { m_pOwnerDialog = owner; }
  CAlphaSkinDialog* GetOwnerDialog() const { return m_pOwnerDialog; }

  // Both first close the owner (WM_CLOSE, sent and so handled before they
  // go on), which ends the skin dialog, then end this one.
  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CloseOwner();

  COLORREF m_colorKey;
  unique_hbrush m_keyBrush;
  CAlphaSkinDialog* m_pOwnerDialog = nullptr;
};
