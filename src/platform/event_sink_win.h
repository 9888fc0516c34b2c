// Event sink maps: how a window receives the events of the ActiveX controls
// it hosts, by control id and dispatch id.
//
// A window that wants events derives from EventSinkOwner besides its window
// class and fills m_eventSinkMap, typically in its constructor:
//
//   m_eventSinkMap.Add(kBrowserId, DISPID_DOCUMENTCOMPLETE, this, &HostDialog::OnDocumentComplete);
//
// (The launcher's own windows hear their pages through PageHost; the page
// hosts take the browser's events from CWebUIController.)
//
// The site of a hosted control (activex_site_win.h) finds the owner as the
// object of its parent window and calls FireEvent with its own control id;
// controls whose id no entry names raise nothing in the owner.
//
// A handler takes the event's parameters in their declared order (the
// reverse of DISPPARAMS::rgvarg). Parameter types and what they accept:
//   IDispatch*     VT_DISPATCH, or VT_DISPATCH | VT_BYREF (dereferenced)
//   VARIANT*       VT_VARIANT | VT_BYREF (the variant referred to), or any
//                  other argument (a pointer to the argument itself)
//   VARIANT_BOOL*  VT_BOOL | VT_BYREF: an out-parameter such as Cancel
//   LONG           VT_I4, or VT_I4 | VT_BYREF (dereferenced)
// An event with fewer arguments than the handler has parameters, or with an
// argument of another type, does not reach the handler.
#pragma once

#include <ole2.h>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace event_sink_detail {

inline bool Convert(VARIANTARG& arg, IDispatch** out) {
  if (V_VT(&arg) == VT_DISPATCH) {
    *out = V_DISPATCH(&arg);
    return true;
  }
  if (V_VT(&arg) == (VT_DISPATCH | VT_BYREF) && V_DISPATCHREF(&arg)) {
    *out = *V_DISPATCHREF(&arg);
    return true;
  }
  return false;
}

inline bool Convert(VARIANTARG& arg, VARIANT** out) {
  *out = V_VT(&arg) == (VT_VARIANT | VT_BYREF) ? V_VARIANTREF(&arg) : &arg;
  return *out != nullptr;
}

inline bool Convert(VARIANTARG& arg, VARIANT_BOOL** out) {
  if (V_VT(&arg) != (VT_BOOL | VT_BYREF) || !V_BOOLREF(&arg)) return false;
  *out = V_BOOLREF(&arg);
  return true;
}

inline bool Convert(VARIANTARG& arg, LONG* out) {
  if (V_VT(&arg) == VT_I4) {
    *out = V_I4(&arg);
    return true;
  }
  if (V_VT(&arg) == (VT_I4 | VT_BYREF) && V_I4REF(&arg)) {
    *out = *V_I4REF(&arg);
    return true;
  }
  return false;
}

template <typename Owner, typename... Params, size_t... I>
HRESULT Call(Owner* owner, void (Owner::*handler)(Params...), DISPPARAMS* params, std::index_sequence<I...>) {
  constexpr UINT kCount = sizeof...(Params);
  const UINT argCount = params ? params->cArgs : 0;
  if (argCount < kCount || (kCount > 0 && !params->rgvarg)) return DISP_E_BADPARAMCOUNT;
  std::tuple<std::decay_t<Params>...> values{};
  // Parameter i is rgvarg[cArgs - 1 - i]: arguments arrive last first.
  if (!(Convert(params->rgvarg[argCount - 1 - I], &std::get<I>(values)) && ...)) {
    return DISP_E_TYPEMISMATCH;
  }
  (owner->*handler)(std::get<I>(values)...);
  return S_OK;
}

}  // namespace event_sink_detail

class EventSinkMap {
 public:
  // Binds the event dispId of the control with id controlId to a member
  // function of owner (which must outlive the map's use).
  template <typename Owner, typename... Params>
  void Add(UINT controlId, DISPID dispId, Owner* owner, void (Owner::*handler)(Params...)) {
    m_entries.push_back(Entry{controlId, dispId, [owner, handler](DISPPARAMS* params) {
                                return event_sink_detail::Call(owner, handler, params,
                                                               std::index_sequence_for<Params...>{});
                              }});
  }

  // Runs the first entry that names (controlId, dispId): S_OK when its
  // handler ran, DISP_E_BADPARAMCOUNT or DISP_E_TYPEMISMATCH when the
  // event's arguments do not fit it; S_FALSE when no entry names the event.
  HRESULT Fire(UINT controlId, DISPID dispId, DISPPARAMS* params) const;

 private:
  struct Entry {
    UINT controlId;
    DISPID dispId;
    std::function<HRESULT(DISPPARAMS*)> call;
  };
  std::vector<Entry> m_entries;
};

class EventSinkOwner {
 public:
  EventSinkOwner() = default;
  virtual ~EventSinkOwner() = default;
  EventSinkOwner(const EventSinkOwner&) = delete;
  EventSinkOwner& operator=(const EventSinkOwner&) = delete;

  // Called by the site of a control this window hosts.
  HRESULT FireEvent(UINT controlId, DISPID dispId, DISPPARAMS* params) {
    return m_eventSinkMap.Fire(controlId, dispId, params);
  }

 protected:
  EventSinkMap m_eventSinkMap;
};
