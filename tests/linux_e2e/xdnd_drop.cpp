/*
 * Plays the source side of an XDND drag without moving the pointer. DropData opens its own
 * connection, claims XdndSelection, then sends enter and position, waits for the status, sends the
 * drop and waits for the finish. DragSource owns the unmapped window to which answers and data
 * requests come, and its wait loop serves the data too, since the target may ask for it before it
 * answers. The selection has to be owned before the first message, and the window destroyed before
 * the connection closes, which the inner block in DropData ensures.
 */
#include "xdnd_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "x_session.h"

namespace {

constexpr long kXdndVersion = 5;

class DragSource {
 public:
  DragSource(Display* display, const std::string& type, const std::string& data)
      : m_display(display), m_type(XInternAtom(display, type.c_str(), False)), m_data(data) {
    m_source = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    // Now blocks until a property of this window changes, and without this mask it would never
    // hear of it.
    XSelectInput(display, m_source, PropertyChangeMask);
  }
  ~DragSource() { XDestroyWindow(m_display, m_source); }
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;

  Atom Intern(const char* name) const { return XInternAtom(m_display, name, False); }

  // A server time stamp: the owner's time of XdndSelection and the time of
  // every message, so that the target's requests for the data are honoured.
  Time Now() {
    const Atom property = Intern("E2E_DRAG_TIME");
    // Appending nothing leaves the property as it is, yet the server still reports a change,
    // stamped with its own clock.
    XChangeProperty(m_display, m_source, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(m_display, m_source, PropertyChangeMask, &event);
    return event.xproperty.time;
  }

  void Send(unsigned long target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = Intern(type);
    event.xclient.format = 32;
    // XDND messages from a source name its window first, which tells the target where to send its
    // answers.
    event.xclient.data.l[0] = static_cast<long>(m_source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(m_display, target, False, NoEventMask, &event);
    XFlush(m_display);
  }

  // Handles events until `type` (an XDND message to the source) arrives;
  // its data in `message`. Requests for the selection are answered meanwhile.
  bool WaitFor(const char* type, XClientMessageEvent* message, DropOutcome* outcome) {
    // Messages of another type are dropped, such as a further XdndStatus while XdndFinished is
    // awaited.
    const Atom wanted = Intern(type);
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      // XPending comes first because Xlib may already have read events into its queue, where poll
      // on the socket would not see them. The 100 ms timeout lets the loop get back to the
      // deadline.
      if (!XPending(m_display)) {
        pollfd p{ConnectionNumber(m_display), POLLIN, 0};
        poll(&p, 1, 100);
        continue;
      }
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.type == SelectionRequest) {
        Answer(event.xselectionrequest, outcome);
      } else if (event.type == ClientMessage && event.xclient.message_type == wanted) {
        *message = event.xclient;
        return true;
      }
    }
    return false;
  }

  Window Source() const { return m_source; }
  Atom Type() const { return m_type; }

 private:
  void Answer(const XSelectionRequestEvent& request, DropOutcome* outcome) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor that it gets no data; this stands unless it asked for the offered
    // type.
    reply.xselection.property = None;
    // A requestor may name no property, and by convention the target atom then serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == m_type) {
      // The data has to be in place before the notification goes out, as the requestor reads it on
      // that signal.
      XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(m_data.data()), static_cast<int>(m_data.size()));
      reply.xselection.property = property;
      outcome->dataAsked = true;
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
  }

  Display* m_display;
  Atom m_type;
  std::string m_data;
  Window m_source;
};

}  // namespace

bool DropData(unsigned long window, int x, int y, const std::string& type, const std::string& data,
              DropOutcome* outcome) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool answered = false;
  {
    DragSource source(display, type, data);
    const Time time = source.Now();
    XSetSelectionOwner(display, source.Intern("XdndSelection"), source.Source(), time);
    // The version goes in the top byte, so 5 becomes 0x05000000. Bit 0 stays clear because the
    // message itself has room for up to three types; one is given and two are None.
    source.Send(window, "XdndEnter", kXdndVersion << 24, static_cast<long>(source.Type()), None, None);
    // x goes above the low 16 bits and y into them: (300, 200) becomes 300 * 65536 + 200 =
    // 19661000.
    source.Send(window, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, static_cast<long>(time),
                static_cast<long>(source.Intern("XdndActionCopy")));
    XClientMessageEvent message{};
    if (source.WaitFor("XdndStatus", &message, outcome)) {
      outcome->statusSeen = true;
      outcome->accepted = (message.data.l[1] & 1) != 0;
    }
    // Dropped even when refused: a careless or hostile source may, and the
    // target must still not navigate.
    source.Send(window, "XdndDrop", 0, static_cast<long>(time), 0, 0);
    if (source.WaitFor("XdndFinished", &message, outcome)) {
      outcome->finished = true;
      outcome->succeeded = (message.data.l[1] & 1) != 0;
    }
    // Either answer is enough. Each wait has its own limit, so a silent target takes twice
    // kWaitLimit, 60 seconds.
    answered = outcome->statusSeen || outcome->finished;
  }
  XCloseDisplay(display);
  return answered;
}
