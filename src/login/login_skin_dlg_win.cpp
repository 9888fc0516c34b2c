/*
 * Runs the login window's skin layer, which creates the controls layer as its companion and puts
 * each key press through the login keys' rule before the base dialog handles it.
 */
#include "login/login_skin_dlg_win.h"

#include "login/login_controls_dlg_win.h"
#include "res/resource.h"

CLoginSkinDlg::CLoginSkinDlg(std::unique_ptr<Gdiplus::Image> image, Window* parent,
                             const LauncherConfig& config)
    : CAlphaSkinDialog(IDD_LOGIN_BACKGROUND, std::move(image), parent), m_config(config) {}

CLoginSkinDlg::~CLoginSkinDlg() = default;

CColorKeyDialog* CLoginSkinDlg::CreateCompanion() {
  auto* controls = new CLoginControlsDlg(this, m_config);
  m_pLoginControls = controls;
  // The receiver and the update check are handed over only here, so both setters must be called
  // before the companion is made; a later call changes just this dialog's members.
  controls->SetGameUrlReceiver(m_gameUrlReceiver);
  controls->SetUpdateCheck(m_pUpdateCheck);
  controls->SetOwnerDialog(this);
  return controls;
}

BOOL CLoginSkinDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return CAlphaSkinDialog::PreTranslateMessage(msg);
  // The key state as of this message (the high bit: held down).
  const bool ctrlDown = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shiftDown = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const uint32_t key = static_cast<uint32_t>(msg->wParam);
  // The companion stands before any message reaches this filter.
  const LoginKeyAction action = m_pLoginControls ? m_pLoginControls->ClassifyKey(key, ctrlDown, shiftDown)
                                                 : ClassifyLoginKey(key, ctrlDown, shiftDown);
  switch (action) {
    case LoginKeyAction::PassOn:
      // Not consumed, but the base filter is skipped as well: the key goes on to its window
      // without the dialog's own key handling. Drop returns TRUE, which ends the message here.
      return FALSE;
    case LoginKeyAction::Drop:
      return TRUE;
    case LoginKeyAction::Default:
      break;
  }
  return CAlphaSkinDialog::PreTranslateMessage(msg);
}
