// The web browser control as a child window of a dialog.
//
// CWebBrowser hosts the system's web browser control (CLSID_WebBrowser)
// through the platform's ActiveX containment and drives it by the dispatch
// ids of IWebBrowser2. CWebBrowserEx adds the document UI handler
// (CWebUIController) that every page shown in it gets.
//
// Events of the control reach the parent dialog through its event sink map
// (platform/event_sink_win.h) under the control id given to Create, e.g.
// BeforeNavigate2 (DISPID_BEFORENAVIGATE2, 250) with
//   (IDispatch*, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
//    VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel)
// and DocumentComplete (DISPID_DOCUMENTCOMPLETE, 259) with
//   (IDispatch*, VARIANT* URL).
//
// Keys: the control's own accelerators (Tab inside the page, F5, ...) are
// offered to it by the hosting dialog's default key processing
// (TranslateControlAccelerator, platform/activex_site_win.h), after the dialog's
// own key filter.
//
// Calls into the control report the control's failures as HRESULTs; nothing
// is thrown. All calls on the dialog's thread, which must have started OLE
// (ScopedOle, scoped_startup_win.h).
#pragma once

#include <exdisp.h>

#include "browser/web_ui_controller_win.h"
#include "platform/activex_site_win.h"
#include "platform/com_ptr_win.h"

class CWebBrowser : public ActiveXWindow {
 public:
  CWebBrowser() noexcept = default;
  ~CWebBrowser() override;

  // Creates the control as a child window of parent with this control id
  // (rect in the parent's client coordinates; windowName in the system
  // code page). FALSE when the control cannot be created.
  BOOL Create(const char* windowName, DWORD style, const RECT& rect, Window* parent, UINT id);

  // Navigate (104) to url (system code page), with the optional Flags,
  // TargetFrameName, PostData and Headers passed as null VARIANT pointers.
  // The page loads later; its events tell when.
  HRESULT Navigate(const char* url);
  // The Document property (203): the document current now, or null (also
  // without a control).
  ComPtr<IDispatch> GetDocument();
  // The Silent property (551): TRUE keeps the control's own script error
  // dialogs away.
  HRESULT SetSilent(BOOL silent);
};

// CWebBrowserEx ("the browser, extended"): the browser control of both
// windows, with the document UI handler every page shown in it gets (no
// context menu, no border, no scroll bars where asked, window.external from
// the external provider, script dialogs captioned with the window's title)
// and the rules for new windows and schemes that are no pages
// (page_links_win.h). The name is the one the rest of the system and
// its documentation use for it.
class CWebBrowserEx : public CWebBrowser {
 public:
  CWebBrowserEx() noexcept = default;
  // Ends the control while the embedded controller still exists: the
  // control's documents hold the controller as their UI handler, and the
  // controller's connection must end before the control goes.
  ~CWebBrowserEx() override;

  // Connects the embedded controller to the control: every document the
  // control loads from now on (on NavigateComplete2, frames included) gets
  // it as UI handler, with no 3D border and, when scrollBars is FALSE, no
  // scroll bars. FALSE when there is no control (or no IWebBrowser2).
  BOOL AttachUIController(BOOL scrollBars);
  // Who makes window.external for each document this control loads (null:
  // none). Not owned; it must stay alive while the controller is attached.
  void SetExternalProvider(ExternalProvider* provider) { m_uiController.SetExternalProvider(provider); }
  // Who hears the control's BeforeNavigate2 and DocumentComplete (null:
  // nobody). Not owned; alive while the controller is attached.
  void SetNavigationListener(NavigationListener* listener) { m_uiController.SetNavigationListener(listener); }
  // The host's own link that is no web page (CWebUIController::SetOwnLink).
  void SetOwnLink(CWebUIController::OwnLink ownLink, void* data) { m_uiController.SetOwnLink(ownLink, data); }
  // Ends the controller's connection and releases the browser it held.
  // Runs by itself when the control is destroyed.
  void DetachUIController() { m_uiController.ConnectBrowser(nullptr); }

 protected:
  void OnDestroyingControl() override { DetachUIController(); }
  // The print dialog a page asks for (window.print(), from any frame, with
  // or without a click) is taken as shown: nothing opens. Every other
  // command is left to the control.
  HRESULT OnHostCommand(const GUID* group, DWORD id) override;

 private:
  CWebUIController m_uiController;
};
