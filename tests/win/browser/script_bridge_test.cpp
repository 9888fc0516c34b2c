// The script bridge objects of the system control's page host on their own:
// each document's external object reports its own document's address with
// the decoded arguments, and an external object outliving its host (a
// document lets go late) neither reaches the listener nor leaks its hub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/script_bridge_win.h"
#include "platform/com_ptr_win.h"

namespace {

// Records each bridge call as "address|arg|arg...".
class RecordingEvents final : public PageHostEvents {
 public:
  bool OnNavigating(FrameKind, const std::u16string&, const std::u16string&) override { return true; }
  bool TakesAddress(const std::u16string&) override { return false; }
  void OnDocumentComplete(FrameKind, const std::u16string&) override {}
  void OnBridgeCall(const std::u16string& documentUrl, const std::vector<ScriptArg>& args) override {
    std::wstring call(documentUrl.begin(), documentUrl.end());
    for (const ScriptArg& arg : args) call += L"|" + std::wstring(arg.text.begin(), arg.text.end());
    calls.push_back(call);
  }
  bool OnPageFullScreen(bool) override { return false; }
  std::vector<std::wstring> calls;
};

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
  hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                        nullptr);
  VariantClear(&arg);
  return hr;
}

TEST(ScriptBridge, EachDocumentsCallsCarryItsOwnAddress) {
  RecordingEvents events;
  ScriptBridge* bridge = ScriptBridge::Create(events);
  ASSERT_NE(bridge, nullptr);
  const wchar_t* const urls[] = {
      L"http://game.test/play", L"http://ads.test/banner", L"http://g\xFF41me.test/", L"about:blank", L"",
  };
  std::vector<std::wstring> expected;
  for (const wchar_t* url : urls) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(url)));
    auto external = ComPtr<IDispatch>::Adopt(bridge->ExternalForDocument(url));
    ASSERT_TRUE(external);
    // The page sees a method and a successful call; the listener judges.
    EXPECT_EQ(CallJsCallClient(external.get()), S_OK);
    expected.push_back(std::wstring(url) + L"|9");
  }
  EXPECT_EQ(events.calls, expected);
  bridge->Release();
}

// The host's side lets go first (it detaches and drops its reference when
// it is destroyed); a document still holding its external object can call it
// - nothing happens - and its release frees the object and then the hub.
TEST(ScriptBridge, ExternalsOutliveTheirHostSafely) {
  RecordingEvents events;
  ScriptBridge* bridge = ScriptBridge::Create(events);
  ASSERT_NE(bridge, nullptr);
  IDispatch* external = bridge->ExternalForDocument(L"http://game.test/");
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->AddRef(), 2u);  // as GetExternal hands it to a caller
  EXPECT_EQ(external->Release(), 1u);
  bridge->Detach();
  bridge->Release();  // the host's reference: the external keeps the hub
  EXPECT_EQ(CallJsCallClient(external), S_OK);
  EXPECT_TRUE(events.calls.empty());
  EXPECT_EQ(external->Release(), 0u);  // frees the external, then the hub
}

}  // namespace
