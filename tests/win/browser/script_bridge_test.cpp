// The game window's script bridge objects on their own: which documents'
// external objects pass calls on, and that an external object outliving its
// window (a document lets go late) neither reaches the window nor leaks its
// hub.
#include <gtest/gtest.h>

#include "game/script_bridge_win.h"
#include "platform/com_ptr_win.h"

namespace {

// Calls a document's window.external.JsCallClient("9") as page script would:
// by name, then by dispatch id.
HRESULT CallJsCallClient(IDispatch* external) {
  DISPID id = DISPID_UNKNOWN;
  wchar_t name[] = L"JsCallClient";
  LPOLESTR names[] = {name};
  HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  VARIANT arg;
  V_VT(&arg) = VT_BSTR;
  V_BSTR(&arg) = SysAllocString(L"9");
  DISPPARAMS params = {&arg, nullptr, 1, 0};
  hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  VariantClear(&arg);
  return hr;
}

TEST(ScriptBridge, EachDocumentGetsTheVerdictOfItsOwnAddress) {
  ScriptBridge* bridge = ScriptBridge::Create(nullptr);
  ASSERT_NE(bridge, nullptr);
  bridge->SetPolicy(BridgePolicy("http://game.test/play", "pay.partner.test"));
  struct Case {
    const wchar_t* url;
    bool allowed;
  };
  const Case cases[] = {
      {L"http://game.test/play", true},
      {L"https://cdn.game.test/frame", true},
      {L"http://pay.partner.test/checkout", true},
      {L"http://ads.test/banner", false},
      {L"http://game.test@ads.test/", false},
      {L"http://g\xFF41me.test/", false},  // a full-width letter is no ASCII one
      {L"about:blank", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    auto external = ComPtr<IDispatch>::Adopt(bridge->ExternalForDocument(c.url));
    ASSERT_TRUE(external);
    EXPECT_EQ(static_cast<GameDialogCallback*>(external.get())->Allowed(), c.allowed);
    // Refused or not, the page sees a method and a successful call.
    EXPECT_EQ(CallJsCallClient(external.get()), S_OK);
  }
  bridge->Release();
}

// The window's side lets go first (it detaches and drops its reference when
// it is destroyed); a document still holding its external object can call it
// - nothing happens - and its release frees the object and then the hub.
TEST(ScriptBridge, ExternalsOutliveTheirWindowSafely) {
  ScriptBridge* bridge = ScriptBridge::Create(nullptr);
  ASSERT_NE(bridge, nullptr);
  bridge->SetPolicy(BridgePolicy("http://game.test/", ""));
  IDispatch* external = bridge->ExternalForDocument(L"http://game.test/");
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->AddRef(), 2u);  // as GetExternal hands it to a caller
  EXPECT_EQ(external->Release(), 1u);
  bridge->Detach();
  EXPECT_EQ(bridge->Target(), nullptr);
  bridge->Release();  // the window's reference: the external keeps the hub
  EXPECT_EQ(CallJsCallClient(external), S_OK);
  EXPECT_EQ(external->Release(), 0u);  // frees the external, then the hub
}

}  // namespace
