// The web view's settings: every value is kept and every write logged as
// "Settings.put_NAME VALUE" (booleans 0 or 1), which is how tests see that a
// host turned dev tools, context menus, zoom and the accelerator keys off.
#pragma once

#include <string>

#include "common.h"

namespace stand_in_webview2 {

class Settings : public Object<ICoreWebView2Settings3> {
 public:
#define STAND_IN_FLAG(name)                                                      \
  STDMETHODIMP get_##name(BOOL* value) override { return Get(m_##name, value); } \
  STDMETHODIMP put_##name(BOOL value) override { return Put(L"put_" #name, &m_##name, value); }
  STAND_IN_FLAG(IsScriptEnabled)
  STAND_IN_FLAG(IsWebMessageEnabled)
  STAND_IN_FLAG(AreDefaultScriptDialogsEnabled)
  STAND_IN_FLAG(IsStatusBarEnabled)
  STAND_IN_FLAG(AreDevToolsEnabled)
  STAND_IN_FLAG(AreDefaultContextMenusEnabled)
  STAND_IN_FLAG(AreHostObjectsAllowed)
  STAND_IN_FLAG(IsZoomControlEnabled)
  STAND_IN_FLAG(IsBuiltInErrorPageEnabled)
  STAND_IN_FLAG(AreBrowserAcceleratorKeysEnabled)
#undef STAND_IN_FLAG
  STDMETHODIMP get_UserAgent(LPWSTR* value) override;
  STDMETHODIMP put_UserAgent(LPCWSTR value) override;

 private:
  static HRESULT Get(bool field, BOOL* out);
  static HRESULT Put(const wchar_t* method, bool* field, BOOL value);
  bool Answers(REFIID riid) const override {
    return riid == IID_ICoreWebView2Settings || riid == IID_ICoreWebView2Settings2 ||
           riid == IID_ICoreWebView2Settings3;
  }
  // Every setting starts on, as the runtime's do.
  bool m_IsScriptEnabled = true;
  bool m_IsWebMessageEnabled = true;
  bool m_AreDefaultScriptDialogsEnabled = true;
  bool m_IsStatusBarEnabled = true;
  bool m_AreDevToolsEnabled = true;
  bool m_AreDefaultContextMenusEnabled = true;
  bool m_AreHostObjectsAllowed = true;
  bool m_IsZoomControlEnabled = true;
  bool m_IsBuiltInErrorPageEnabled = true;
  bool m_AreBrowserAcceleratorKeysEnabled = true;
  std::wstring m_userAgent = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) StandInWebView2/138.0";
};

}  // namespace stand_in_webview2
