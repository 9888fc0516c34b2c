// Dialog: a Window made from a dialog template in the executable's resources.
//
// Design. The dialog manager creates the window (CreateDialogParamW, also
// for modal runs) and the creation hook attaches the object before the first
// message, so the dialog's window procedure is our window procedure and its
// original procedure - the dialog manager's DefDlgProcW - is Default(). Every
// message, WM_CREATE, WM_PAINT, WM_NCHITTEST and WM_SETCURSOR included,
// reaches WindowProc with an ordinary LRESULT result; the dialog procedure
// given to the dialog manager never handles anything. The alternative, doing
// the work in a DLGPROC, would make every handler return its result through
// DWLP_MSGRESULT and would miss the messages before WM_INITDIALOG; a dialog
// class of our own would need every template to name it.
//
// Modal runs use our own loop (DoModal), so that each queued message passes
// RoutePreTranslateMessage. The default dialog key processing (Tab, arrows,
// Enter -> IDOK -> OnOK, Esc -> IDCANCEL -> OnCancel) is IsDialogMessageW in
// Dialog::PreTranslateMessage: a derived filter that returns FALSE for a key
// without calling the base passes the key on to the outer filters and then
// to its target as an ordinary key. Modal loops nest; WM_QUIT ends every
// loop it meets and is posted again for the next one outward.
#pragma once

#include "platform/window_win.h"

class Dialog : public Window {
 public:
  // The parent is resolved when the window is created; a top-level dialog
  // is owned by the parent's top-level window.
  explicit Dialog(UINT templateId, Window* parent = nullptr) noexcept
      : m_templateId(templateId), m_parent(parent) {}
  Dialog(UINT templateId, HWND parent) noexcept : m_templateId(templateId), m_parentWindow(parent) {}

  // Creates the dialog, disables its owner and runs the modal loop until
  // EndDialog. Returns EndDialog's value; -1 when the dialog could not be
  // created, or when the loop ended otherwise (WM_QUIT, the window destroyed
  // by someone else). The object must outlive the call.
  INT_PTR DoModal();

  // Modeless. Shown when the template has WS_VISIBLE.
  bool Create(UINT templateId, Window* parent);
  bool Create() { return Create(m_templateId, m_parent); }

  // Modal: the loop ends after the current message, with this result.
  // Modeless: destroys the window.
  void EndDialog(int result);

  bool IsModal() const { return m_modal; }

  // The default dialog key processing (IsDialogMessageW) for keyboard
  // messages aimed at this dialog or a window inside it; it dispatches what
  // it takes and returns TRUE. Overrides call it for every message they do
  // not filter themselves, or the dialog loses Tab, Enter and Esc.
  BOOL PreTranslateMessage(MSG* msg) override;

  // Default: EndDialog(IDOK) / EndDialog(IDCANCEL).
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // WM_CREATE, before WM_INITDIALOG and before the controls exist. Return
  // 0 to go on, -1 to fail the creation. Default: the default processing.
  virtual int OnCreate(CREATESTRUCTW* cs);
  // WM_INITDIALOG. TRUE: the dialog manager focuses the first control
  // that takes focus; FALSE: the focus stays where this function put it.
  virtual BOOL OnInitDialog();
  // Every WM_COMMAND first; TRUE when handled. Otherwise IDOK and IDCANCEL
  // clicks (and menu or accelerator commands) go to OnOK and OnCancel.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

 private:
  bool CreateFromTemplate(UINT templateId, HWND parent);
  HWND ResolveParent() const { return m_parent ? m_parent->m_hWnd : m_parentWindow; }
  static INT_PTR CALLBACK NullDialogProc(HWND, UINT, WPARAM, LPARAM);

  UINT m_templateId;
  Window* m_parent = nullptr;
  HWND m_parentWindow = nullptr;
  bool m_modal = false;
  bool m_endModal = false;
  int m_modalResult = -1;
};
