// CWebUIController and the DocumentUIHandler it installs: on their own, and
// on every document of the stand-in control (pages and frames).
#include <gtest/gtest.h>

#include <exdispid.h>

#include <memory>

#include "browser/web_browser_win.h"
#include "browser/web_ui_controller_win.h"
#include "browser_test_support.h"
#include "win_test_support.h"

namespace {

// Counts QueryInterface calls: proof that Invoke did or did not look at
// the pDisp it was given.
class QiCounter : public IDispatch {
 public:
  // Refuses each interface asked for and nulls the out pointer, as COM requires of a failed query.
  // A caller that looks here for a browser gets none, and the raised count is the only trace it
  // leaves.
  STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
    ++queries;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object lives on the test's stack, where no Release may
  // delete it.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  int queries = 0;
};

TEST(WebUIController, AnswersAsTheEventSinkAndNothingElse) {
  CWebUIController controller;
  // The cast comes first because a void pointer keeps no type: what is compared below has to be
  // the address of the controller's IDispatch base, which need not be the address of the
  // controller itself.
  void* const sink = static_cast<IDispatch*>(&controller);
  struct Case {
    const char* name;
    const IID* iid;
    void* face;  // null: not answered
  };
  // The documents' UI handlers are objects of their own, never the sink.
  const Case cases[] = {{"IUnknown", &IID_IUnknown, sink},
                        {"IDocHostUIHandler", &IID_IDocHostUIHandler, nullptr},
                        {"IDispatch", &IID_IDispatch, sink},
                        {"DWebBrowserEvents2", &DIID_DWebBrowserEvents2, sink},
                        {"ICustomDoc", &__uuidof(ICustomDoc), nullptr}};
  for (const Case& c : cases) {
    // Starts at a non-null value, so that the null expected for a refused interface shows that
    // QueryInterface wrote it.
    void* out = reinterpret_cast<void*>(1);
    const HRESULT hr = controller.QueryInterface(*c.iid, &out);
    EXPECT_EQ(hr, c.face ? S_OK : E_NOINTERFACE) << c.name;
    EXPECT_EQ(out, c.face) << c.name;
  }
  // Three answers, three references; Release never frees, even below zero.
  EXPECT_EQ(controller.Release(), 2u);
  // The count stands at 2 here, so three more releases take it through 1 and 0 to -1, and the
  // AddRef below brings it back to 0.
  for (int i = 0; i < 3; ++i) controller.Release();
  EXPECT_EQ(static_cast<LONG>(controller.AddRef()), 0);
}

TEST(WebUIController, InvokeLooksOnlyAtWellFormedNavigateComplete2) {
  QiCounter frame;
  VARIANT url;
  VariantInit(&url);
  VARIANTARG dispatchArg, urlArg, textArg;
  VariantInit(&dispatchArg);
  V_VT(&dispatchArg) = VT_DISPATCH;
  V_DISPATCH(&dispatchArg) = &frame;
  VariantInit(&urlArg);
  // The event carries its URL as a variant by reference. The variant behind it stays VT_EMPTY, so
  // the well-formed case must give S_OK without a URL string and with a frame that refuses the
  // query.
  V_VT(&urlArg) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&urlArg) = &url;
  VariantInit(&textArg);
  V_VT(&textArg) = VT_BSTR;
  // A null BSTR is a valid empty string and leaves nothing to free; only its type is wrong for the
  // place of pDisp.
  V_BSTR(&textArg) = nullptr;

  struct Case {
    const char* what;
    DISPID id;
    std::vector<VARIANTARG> args;  // DISPPARAMS order: last argument first
    bool nullParams;
    HRESULT result;
    int queries;  // of pDisp, for its IWebBrowser2
  };
  // With the arguments reversed, the URL sits at index 0 and pDisp at index 1. One argument leaves
  // no index 1 to read, and BeforeNavigate2 comes with none at all, so its S_OK must not depend on
  // any argument.
  const Case cases[] = {
      {"no parameters", DISPID_NAVIGATECOMPLETE2, {}, true, E_INVALIDARG, 0},
      {"NavigateComplete2", DISPID_NAVIGATECOMPLETE2, {urlArg, dispatchArg}, false, S_OK, 1},
      {"one argument", DISPID_NAVIGATECOMPLETE2, {dispatchArg}, false, E_INVALIDARG, 0},
      {"pDisp not a dispatch", DISPID_NAVIGATECOMPLETE2, {urlArg, textArg}, false, E_INVALIDARG, 0},
      {"DocumentComplete", DISPID_DOCUMENTCOMPLETE, {urlArg, dispatchArg}, false, S_OK, 0},
      {"BeforeNavigate2", DISPID_BEFORENAVIGATE2, {}, false, S_OK, 0}};
  for (const Case& c : cases) {
    CWebUIController controller;
    // The variants above point at this one frame, so its count has to restart for each case.
    frame.queries = 0;
    // DISPPARAMS wants a pointer to non-const arguments and the cases are const, hence the copy.
    // It is bitwise and takes no reference on the frame.
    std::vector<VARIANTARG> args = c.args;
    DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    EXPECT_EQ(controller.Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, c.nullParams ? nullptr : &params, nullptr,
                                nullptr, nullptr),
              c.result)
        << c.what;
    EXPECT_EQ(frame.queries, c.queries) << c.what;
  }
}

TEST(WebUIController, HostInfoAddsOnlyTheFlagsAskedFor) {
  struct Case {
    BOOL border3D;
    BOOL scrollBars;
    DWORD before;
    DWORD after;
  };
  const Case cases[] = {{TRUE, TRUE, 0x40, 0x40},
                        {FALSE, TRUE, 0x40, 0x44},
                        {TRUE, FALSE, 0x40, 0x48},
                        {FALSE, FALSE, 0x40, 0x4C},
                        {FALSE, FALSE, 0x0C, 0x0C}};
  for (const Case& c : cases) {
    CWebUIController controller;
    controller.SetBorder3D(c.border3D);
    controller.SetScrollBars(c.scrollBars);
    const ComPtr<DocumentUIHandler> handler =
        ComPtr<DocumentUIHandler>::Adopt(controller.MakeDocumentHandler(L""));
    ASSERT_TRUE(handler);
    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof(info);
    info.dwFlags = c.before;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWCODE;
    EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, c.after) << c.border3D << c.scrollBars;
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_SHOWCODE));
    EXPECT_EQ(handler->GetHostInfo(nullptr), S_OK);
  }
}

// The handler holds its document's external and hands it out with a
// reference for the caller, as COM requires; it lets go when it goes.
TEST(WebUIController, EachHandlerHoldsItsOwnDocumentsExternal) {
  CWebUIController controller;
  {
    // Made while no provider is set: GetExternal then has to answer E_NOTIMPL and also clear the
    // pointer, which starts non-null to make that visible.
    const auto bare = ComPtr<DocumentUIHandler>::Adopt(controller.MakeDocumentHandler(L"http://a.test/"));
    IDispatch* out = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(bare->GetExternal(&out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
  }
  RecordingProvider provider;
  controller.SetExternalProvider(&provider);
  auto first = ComPtr<DocumentUIHandler>::Adopt(controller.MakeDocumentHandler(L"http://a.test/"));
  auto second = ComPtr<DocumentUIHandler>::Adopt(controller.MakeDocumentHandler(L"http://b.test/f"));
  RecordingExternal* a = provider.For("http://a.test/");
  RecordingExternal* b = provider.For("http://b.test/f");
  ASSERT_TRUE(a && b);
  // The count is 2 before the first GetExternal, so the handler takes its reference when it is
  // made and not when it is asked.
  EXPECT_EQ(a->refs, 2);  // ours and the handler's
  IDispatch* out = nullptr;
  EXPECT_EQ(first->GetExternal(&out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(a));
  // Ours, the handler's and the one that came with the pointer; releasing `out` returns the count
  // to 2.
  EXPECT_EQ(a->refs, 3);
  out->Release();
  EXPECT_EQ(second->GetExternal(&out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(b));
  out->Release();
  EXPECT_EQ(first->GetExternal(nullptr), E_POINTER);
  first.reset();
  second.reset();
  // Back to ours alone: 2 less the handler's own. A reference leaked by GetExternal, or one taken
  // by the call with a null pointer, would leave more than 1.
  EXPECT_EQ(a->refs, 1);
  EXPECT_EQ(b->refs, 1);
}

// --- on the stand-in control ------------------------------------------------

class UiHandlerOnPagesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dialog.Create()); }
  void TearDown() override {
    // The test body's browser is a local and has already gone, so the child ends before its parent
    // window does.
    dialog.DestroyWindow();
    DrainMessages();
  }
  // Needs the dialog from SetUp as parent. Null stands for a failed creation, which callers have
  // to check before they navigate.
  std::unique_ptr<CWebBrowserEx> CreateBrowser() {
    auto browser = std::make_unique<CWebBrowserEx>();
    if (!browser->Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &dialog, kMappedId)) {
      return nullptr;
    }
    return browser;
  }
  StandInFiles files;
  HostDialog dialog;
};

// The calling order of our windows: about:blank, attach, the page. The
// page's document and its frame's get the handler; a document loaded
// before the attachment does not.
TEST_F(UiHandlerOnPagesTest, EveryDocumentAndFrameGetsTheHandlerWithTheHostsFlags) {
  struct Case {
    BOOL scrollBars;
    const char* flags;
  };
  // Bit 0x04 is in both rows, so an attached controller turns the border off either way; 0x08
  // joins it only without scroll bars, giving 0x0c.
  for (const Case& c : {Case{FALSE, "flags=0x0000000c"}, Case{TRUE, "flags=0x00000004"}}) {
    SCOPED_TRACE(c.flags);
    StandInFiles caseFiles;
    caseFiles.SetScenario(
        "page http://early.test/\n"
        "page http://p.test/\n"
        "frame left http://p.test/left\n");
    auto browser = CreateBrowser();
    ASSERT_TRUE(browser);
    browser->Navigate("http://early.test/");
    ASSERT_TRUE(caseFiles.WaitFor("complete top http://early.test/"));
    // Unlike the early page, about:blank is not waited for before the attachment, and the checks
    // below expect it to get the handler as well.
    browser->Navigate("about:blank");
    ASSERT_TRUE(browser->AttachUIController(c.scrollBars));
    browser->Navigate("http://p.test/");
    ASSERT_TRUE(caseFiles.WaitFor("complete top http://p.test/"));

    EXPECT_TRUE(caseFiles.Has("hostinfo top http://early.test/ no-handler"));
    EXPECT_TRUE(caseFiles.Has("sethandler top about:blank"));
    EXPECT_TRUE(caseFiles.Has("sethandler top http://p.test/"));
    EXPECT_TRUE(caseFiles.Has("sethandler left http://p.test/left"));
    EXPECT_TRUE(caseFiles.Has(std::string("hostinfo top http://p.test/ hr=0x00000000 ") + c.flags));
    EXPECT_TRUE(caseFiles.Has(std::string("hostinfo left http://p.test/left hr=0x00000000 ") + c.flags));
  }
}

TEST_F(UiHandlerOnPagesTest, PageScriptReachesTheHostsExternalObjectOrNone) {
  files.SetScenario(
      "page http://x.test/\n"
      "external JsCallClient \"7\" 7\n");
  for (bool withExternal : {true, false}) {
    SCOPED_TRACE(withExternal);
    RecordingExternal external;
    // Declared before the browser and so destroyed after it: the browser goes while the provider
    // and its object still exist.
    RecordingProvider provider(&external);
    auto browser = CreateBrowser();
    ASSERT_TRUE(browser);
    browser->AttachUIController(FALSE);
    // Comes before Navigate because a handler takes its external when it is made, which happens as
    // the document loads.
    if (withExternal) browser->SetExternalProvider(&provider);
    browser->Navigate("http://x.test/");
    // Both runs share one `files`, so they need different lines to wait for. Without a provider
    // the call ends in 0x80004001, the E_NOTIMPL that GetExternal returns.
    const std::string done = withExternal
                                 ? "external-done top http://x.test/ JsCallClient hr=0x00000000"
                                 : "external-done top http://x.test/ JsCallClient unavailable hr=0x80004001";
    ASSERT_TRUE(files.WaitFor(done));
    if (withExternal) {
      ASSERT_EQ(external.calls.size(), 1u);
      EXPECT_EQ(external.calls[0], "JsCallClient(\"7\", 7)");
    } else {
      EXPECT_TRUE(external.calls.empty());
    }
  }
}

// A page and its frame from another host: each document's call reaches the
// object made for that document's own URL, and no other.
TEST_F(UiHandlerOnPagesTest, EachDocumentCallsItsOwnExternal) {
  // The frame's script stands under a page entry for the frame's own URL. Three arguments in one
  // call and one in the other make a mix-up visible in the recorded text.
  files.SetScenario(
      "page http://game.test/play\n"
      "frame ad http://ads.test/banner\n"
      "external JsCallClient \"6\" \"top\" \"\"\n"
      "page http://ads.test/banner\n"
      "external JsCallClient \"2\"\n");
  RecordingProvider provider;
  auto browser = CreateBrowser();
  ASSERT_TRUE(browser);
  browser->AttachUIController(FALSE);
  browser->SetExternalProvider(&provider);
  browser->Navigate("http://game.test/play");
  ASSERT_TRUE(files.WaitFor("external-done top http://game.test/play JsCallClient hr=0x00000000"));
  // Checked without waiting, so the frame's call has to be logged by the time the top page's is.
  ASSERT_TRUE(files.Has("external-done ad http://ads.test/banner JsCallClient hr=0x00000000"));
  RecordingExternal* top = provider.For("http://game.test/play");
  RecordingExternal* ad = provider.For("http://ads.test/banner");
  ASSERT_TRUE(top && ad);
  EXPECT_NE(top, ad);
  EXPECT_EQ(top->calls, (std::vector<std::string>{"JsCallClient(\"6\", \"top\", \"\")"}));
  EXPECT_EQ(ad->calls, (std::vector<std::string>{"JsCallClient(\"2\")"}));
}

TEST_F(UiHandlerOnPagesTest, DetachedControllerInstallsNothingMore) {
  files.SetScenario("page http://a.test/\npage http://b.test/\n");
  auto browser = CreateBrowser();
  ASSERT_TRUE(browser);
  browser->AttachUIController(FALSE);
  browser->Navigate("http://a.test/");
  ASSERT_TRUE(files.WaitFor("complete top http://a.test/"));
  browser->DetachUIController();
  browser->Navigate("http://b.test/");
  ASSERT_TRUE(files.WaitFor("complete top http://b.test/"));
  EXPECT_TRUE(files.Has("sethandler top http://a.test/"));
  // A missing line proves something only because the second page has completed and the first one,
  // loaded the same way while attached, did log its handler.
  EXPECT_FALSE(files.Has("sethandler top http://b.test/"));
  EXPECT_TRUE(files.Has("hostinfo top http://b.test/ no-handler"));
}

}  // namespace
