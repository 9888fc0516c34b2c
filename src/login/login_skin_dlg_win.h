// CLoginSkinDlg: the lower layer of the login window. The translucent skin
// window showing "config/main1.png", centred on the work area and dragged
// by any visible part of the picture; it makes the login controls layer
// (CLoginControlsDlg, the view of the login window's controller) its
// companion, filters keys by the controller's rule, and runs modally until
// the controls close it.
#pragma once

#include <windows.h>

#include "login/login_controls_dlg_win.h"
#include "login/login_keys.h"
#include "skin/alpha_skin_dialog_win.h"

class LauncherConfig;

class CLoginSkinDlg : public CAlphaSkinDialog {
 public:
  // Takes ownership of image (the decoded "config/main1.png"). config is
  // read by the controls layer and must outlive the dialog.
  CLoginSkinDlg(std::unique_ptr<Gdiplus::Image> image, Window* parent, const LauncherConfig& config);
  ~CLoginSkinDlg() override;

  // Keys aimed at this window, and Enter and Esc that the controls layer
  // passed on, go through the login keys' rule; other messages get the
  // default dialog processing.
  BOOL PreTranslateMessage(MSG* msg) override;

  CLoginControlsDlg* GetLoginControls() const { return m_pLoginControls; }
  // Handed to the controls layer when it is made: where the game URL goes.
  void SetGameUrlReceiver(GameUrlReceiver receiver) { m_gameUrlReceiver = std::move(receiver); }
  // Handed to the controls layer too: the update check it starts.
  void SetUpdateCheck(UpdateChecker* checker) { m_pUpdateCheck = checker; }

 protected:
  CColorKeyDialog* CreateCompanion() override;
  void PrepareChildren() override {}

 private:
  const LauncherConfig& m_config;
  GameUrlReceiver m_gameUrlReceiver;
  UpdateChecker* m_pUpdateCheck = nullptr;        // not owned
  CLoginControlsDlg* m_pLoginControls = nullptr;  // the companion; the base owns it
};
