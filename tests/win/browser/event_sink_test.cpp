// Event sink maps: which entry an event reaches and how its arguments
// become handler parameters.
#include <gtest/gtest.h>

#include <string>

#include "platform/event_sink_win.h"

namespace {

// Puts three handlers with different parameter lists under control id 1 in the inherited sink map.
// Each handler appends its own tag to calls, so that string shows which handlers ran and in what
// order; an empty string means none did.
class Recorder : public EventSinkOwner {
 public:
  Recorder() {
    m_eventSinkMap.Add(1, 250, this, &Recorder::OnSeven);
    m_eventSinkMap.Add(1, 259, this, &Recorder::OnTwo);
    m_eventSinkMap.Add(1, 300, this, &Recorder::OnNumber);
  }
  void OnSeven(IDispatch* pDisp, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL* cancel) {
    calls += "seven;";
    lastDisp = pDisp;
    lastUrl = url;
    *cancel = VARIANT_TRUE;
  }
  void OnTwo(IDispatch* pDisp, VARIANT* url) {
    calls += "two;";
    lastDisp = pDisp;
    lastUrl = url;
  }
  void OnNumber(LONG value) { calls += "number " + std::to_string(value) + ";"; }

  std::string calls;
  IDispatch* lastDisp = nullptr;
  VARIANT* lastUrl = nullptr;
};

// Arguments are built in script order and stored last first, as a control
// passes them.
struct Args {
  VARIANTARG v[7];
  UINT count = 0;
  // Moves what is stored up one slot and puts the new argument at index 0: pushing A, B, C leaves
  // C, B, A. The array has seven slots, so seven pushes are the limit.
  void Push(const VARIANTARG& arg) {
    for (UINT i = count; i > 0; --i) v[i] = v[i - 1];
    v[0] = arg;
    ++count;
  }
  // The result points into this object's array and copies the count, so the Args must outlive the
  // event and be complete before this call.
  DISPPARAMS Params() { return DISPPARAMS{v, nullptr, count, 0}; }
};

VARIANTARG Dispatch(IDispatch* p) {
  VARIANTARG a;
  VariantInit(&a);
  V_VT(&a) = VT_DISPATCH;
  V_DISPATCH(&a) = p;
  return a;
}
// Holds only the address of p, which therefore has to stay alive until the event has been fired.
VARIANTARG VariantRef(VARIANT* p) {
  VARIANTARG a;
  VariantInit(&a);
  V_VT(&a) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&a) = p;
  return a;
}
VARIANTARG BoolRef(VARIANT_BOOL* p) {
  VARIANTARG a;
  VariantInit(&a);
  V_VT(&a) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&a) = p;
  return a;
}
VARIANTARG Int(LONG value) {
  VARIANTARG a;
  VariantInit(&a);
  V_VT(&a) = VT_I4;
  V_I4(&a) = value;
  return a;
}

IDispatch* const kDisp = reinterpret_cast<IDispatch*>(0x1000);  // compared, never called

TEST(EventSinkMap, OnlyTheEntryNamingControlIdAndDispatchIdRuns) {
  struct Case {
    UINT controlId;
    DISPID dispId;
    HRESULT result;
    const char* calls;
  };
  // A full match, then the right dispatch id on the wrong control, then the right control with an
  // id that has no entry. An event without an entry gives S_FALSE, which is not a failure code.
  const Case cases[] = {{1, 259, S_OK, "two;"}, {2, 259, S_FALSE, ""}, {1, 252, S_FALSE, ""}};
  for (const Case& c : cases) {
    Recorder recorder;
    VARIANT url;
    VariantInit(&url);
    Args args;
    args.Push(Dispatch(kDisp));
    args.Push(VariantRef(&url));
    DISPPARAMS params = args.Params();
    EXPECT_EQ(recorder.FireEvent(c.controlId, c.dispId, &params), c.result) << c.controlId << "/" << c.dispId;
    EXPECT_EQ(recorder.calls, c.calls);
  }
}

TEST(EventSinkMap, HandlersGetTheControlsOwnVariablesInDeclaredOrder) {
  Recorder recorder;
  VARIANT url, flags, frame, post, headers;
  for (VARIANT* v : {&url, &flags, &frame, &post, &headers}) VariantInit(v);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  Args args;
  args.Push(Dispatch(kDisp));
  for (VARIANT* v : {&url, &flags, &frame, &post, &headers}) args.Push(VariantRef(v));
  // Pushed last, so it sits at v[0]; url, the second of seven, has moved up to v[5].
  args.Push(BoolRef(&cancel));
  DISPPARAMS params = args.Params();
  ASSERT_EQ(recorder.FireEvent(1, 250, &params), S_OK);
  EXPECT_EQ(recorder.lastDisp, kDisp);
  EXPECT_EQ(recorder.lastUrl, &url);  // the referenced variant, not the reference
  EXPECT_EQ(cancel, VARIANT_TRUE);    // written through to the control

  // A by-value argument is handed over as itself.
  Args byValue;
  byValue.Push(Dispatch(kDisp));
  byValue.Push(Int(7));
  DISPPARAMS twoParams = byValue.Params();
  ASSERT_EQ(recorder.FireEvent(1, 259, &twoParams), S_OK);
  // v[0] is the 7 pushed last: the handler's pointer leads into the caller's argument array, not
  // to a copy.
  EXPECT_EQ(recorder.lastUrl, &byValue.v[0]);

  LONG referenced = 42;
  VARIANTARG numberRef;
  VariantInit(&numberRef);
  V_VT(&numberRef) = VT_BYREF | VT_I4;
  V_I4REF(&numberRef) = &referenced;
  // A single argument has no order to reverse, so the structure is filled in directly.
  DISPPARAMS numberParams = {&numberRef, nullptr, 1, 0};
  ASSERT_EQ(recorder.FireEvent(1, 300, &numberParams), S_OK);
  // One recorder took all three events, so the tags add up; 42 shows that the LONG parameter
  // received the referenced value.
  EXPECT_EQ(recorder.calls, "seven;two;number 42;");
}

TEST(EventSinkMap, ArgumentsThatDoNotFitTheHandlerDoNotReachIt) {
  VARIANT url;
  VariantInit(&url);
  struct Case {
    const char* what;
    DISPID dispId;
    Args args;
    HRESULT result;
  };
  Case cases[] = {{"too few", 259, {}, DISP_E_BADPARAMCOUNT},
                  {"text for IDispatch*", 259, {}, DISP_E_TYPEMISMATCH},
                  {"Cancel by value", 250, {}, DISP_E_TYPEMISMATCH},
                  {"no parameters at all", 300, {}, DISP_E_BADPARAMCOUNT}};
  cases[0].args.Push(Dispatch(kDisp));
  cases[1].args.Push(Int(1));
  cases[1].args.Push(VariantRef(&url));
  cases[2].args.Push(Dispatch(kDisp));
  // With the dispatch before and the integer after, these five make seven arguments: the count
  // fits, and only the type of the last one is wrong.
  for (int i = 0; i < 5; ++i) cases[2].args.Push(VariantRef(&url));
  cases[2].args.Push(Int(0));
  for (Case& c : cases) {
    Recorder recorder;
    DISPPARAMS params = c.args.Params();
    EXPECT_EQ(recorder.FireEvent(1, c.dispId, &params), c.result) << c.what;
    // Even when just the last argument is unfit, the handler must not have started.
    EXPECT_EQ(recorder.calls, "") << c.what;
  }
}

}  // namespace
