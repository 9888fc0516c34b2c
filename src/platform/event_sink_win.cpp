/*
 * Scans the entries in the order they were added; further duplicates never run.
 */
#include "platform/event_sink_win.h"

HRESULT EventSinkMap::Fire(UINT controlId, DISPID dispId, DISPPARAMS* params) const {
  for (const Entry& entry : m_entries) {
    if (entry.controlId == controlId && entry.dispId == dispId) return entry.call(params);
  }
  return S_FALSE;
}
