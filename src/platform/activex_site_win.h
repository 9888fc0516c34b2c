// ActiveX controls hosted as child windows, without ATL.
//
// Design (after SumatraPDF's HtmlWindow). An ActiveXWindow is a child window
// of our own class, with a control id, in which the control is activated in
// place; the control's own windows cover its client area and follow its
// size. The container side of OLE is one COM object, the site (ActiveXSite,
// activex_site_win.cpp), which owns the reference count; one small class per
// interface the control asks of its container (client site, in-place site,
// in-place frame, ambient properties, command target, event sink) forwards
// IUnknown to the site. The window holds one reference on the site, the
// control others while it lives. Teardown (DestroyControl) cuts the site's
// way back to the window, so a control that keeps a reference too long finds
// a site that still answers but reaches nothing.
//
// Events: CreateControl with an events interface id advises the site's sink
// on the control's connection point for it; every event goes to
// OnControlEvent, which by default hands it to the parent window's event
// sink map (event_sink_win.h) together with this window's control id.
//
// Keys: the control's in-place active object takes its own accelerators
// (for the web browser: Tab inside the page, F5, Ctrl+N, ...). They are
// offered to it as part of the hosting dialog's default key processing
// (TranslateControlAccelerator), not by this window's own
// PreTranslateMessage: a dialog's key filter must see the keys first, and
// it decides which ones go on to the default processing.
#pragma once

#include <docobj.h>
#include <ocidl.h>
#include <ole2.h>

#include "platform/com_ptr_win.h"
#include "platform/window_win.h"

// In-place activation needs OLE, not just COM, on each thread that hosts
// controls, before the first one: ScopedOle (scoped_startup_win.h). The
// application starts it once at start-up.

// The hosted controls' share of a dialog's default key processing: a key
// message aimed at a window of a hosted control (an ActiveXWindow or a
// window inside it) is offered to that control's in-place active object.
// TRUE when the control took it (the message must not be dispatched). A
// dialog calls it in PreTranslateMessage after its own key filters, before
// the dialog keyboard navigation (Dialog::PreTranslateMessage).
BOOL TranslateControlAccelerator(MSG* msg);

class ActiveXSite;

class ActiveXWindow : public Window {
 public:
  ActiveXWindow() noexcept;
  ~ActiveXWindow() override;

  // Creates the child window (style, rect in the parent's client
  // coordinates, control id) and in it the control clsid, activated in
  // place. eventsIid: the control's outgoing interface whose events are
  // wanted, or null for none. False when any step fails; nothing is then
  // left behind (no window, no control).
  bool CreateControl(REFCLSID clsid, const wchar_t* windowName, DWORD style, const RECT& rect, Window* parent,
                     UINT id, const IID* eventsIid);

  // The control's IUnknown, no reference added; null without a control.
  IUnknown* GetControlUnknown() const { return m_oleObject.get(); }

  // Calls the control through its IDispatch by dispatch id. args are in the
  // order the member declares them (reversed here into DISPPARAMS order); a
  // property put passes the value as its one argument. A result of another
  // type than resultType (VT_EMPTY: any) is converted; an empty result stays
  // VT_EMPTY. result (may be null) receives the value, which the caller then
  // owns. Returns the call's status: the control's own status for
  // DISP_E_EXCEPTION when its exception record gives one (the record's
  // strings are freed), OLE_E_BLANK without a control. Nothing is thrown.
  HRESULT InvokeHelper(DISPID dispId, WORD flags, VARTYPE resultType, VARIANT* result, const VARIANT* args,
                       UINT argCount);

  // Ends the control (idempotent; also runs at WM_DESTROY and in the
  // destructor). The order and its reasons are in the definition.
  void DestroyControl();

  // Offers a key message to the control's in-place active object; TRUE when
  // it took the key.
  BOOL TranslateControlKey(MSG* msg);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // First step of DestroyControl, while the control is still whole: a
  // derived class ends its own connections to the control here.
  virtual void OnDestroyingControl() {}
  // An event of the control. Default: the parent's event sink map.
  virtual HRESULT OnControlEvent(DISPID dispId, DISPPARAMS* params);
  // A command the control asks its container to carry out
  // (IOleCommandTarget::Exec on the site; group null: the standard group).
  // Default: no group is ours, so the control does what it would without a
  // container that handles commands.
  virtual HRESULT OnHostCommand(const GUID* group, DWORD /*id*/) {
    return group ? OLECMDERR_E_UNKNOWNGROUP : OLECMDERR_E_NOTSUPPORTED;
  }

 private:
  friend class ActiveXSite;

  bool ActivateControl(REFCLSID clsid, const IID* eventsIid);
  RECT ControlRect() const;

  ActiveXSite* m_site = nullptr;  // one reference, from CreateControl to DestroyControl
  bool m_tearingDown = false;
  ComPtr<IOleObject> m_oleObject;
  ComPtr<IOleInPlaceObject> m_inPlaceObject;
  ComPtr<IOleInPlaceActiveObject> m_activeObject;
  ComPtr<IDispatch> m_dispatch;
  ComPtr<IConnectionPoint> m_eventPoint;
  DWORD m_eventCookie = 0;
};
