#include "platform/x11_events_ui.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <memory>
#include <xcb/xcb.h>
// The XKB header names a field "explicit"; it is only a name there.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace lumetra::platform {
namespace {

xcb_connection_t* Connection() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

struct CoverWatch {
  QPointer<QWidget> window;
  std::function<void(bool)> onChange;
};

// Sees every event of the program's X connection before Qt does, and takes
// the two kinds it is after without keeping them from Qt.
class X11Events final : public QAbstractNativeEventFilter {
 public:
  explicit X11Events(xcb_connection_t* c) : connection_(c) {
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (xkb && xkb->present) {
      xkbEvent_ = xkb->first_event;
      // Qt has chosen the XKB events already; adding the state changes to
      // its choice keeps its own. The first state is asked for once.
      const uint16_t state = XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
      xcb_xkb_select_events_details_t details{};
      details.affectState = XCB_XKB_STATE_PART_MODIFIER_STATE;
      details.stateDetails = XCB_XKB_STATE_PART_MODIFIER_STATE;
      xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, state, 0, 0, 0, 0, &details);
      if (xcb_xkb_get_state_reply_t* now = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD),
                                                                      nullptr)) {
        shift_ = now->mods & XCB_MOD_MASK_SHIFT;
        std::free(now);
        xkbReady_ = true;
      }
    }
    qApp->installNativeEventFilter(this);
  }
  ~X11Events() override {
    if (QCoreApplication::instance()) qApp->removeNativeEventFilter(this);
  }

  bool XkbReady() const { return xkbReady_; }
  bool Shift() const { return shift_; }

  void Watch(QWidget* window, std::function<void(bool)> onChange) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr);
    if (!a) return;
    const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(a);
    xcb_change_window_attributes(connection_, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    watches_[id] = {window, std::move(onChange)};
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7F;
    if (xkbReady_ && kind == xkbEvent_) {
      const auto* xkb = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
      if (xkb->xkbType == XCB_XKB_STATE_NOTIFY) shift_ = xkb->mods & XCB_MOD_MASK_SHIFT;
    } else if (kind == XCB_VISIBILITY_NOTIFY) {
      const auto* v = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
      auto it = watches_.find(v->window);
      if (it != watches_.end()) {
        if (!it->second.window)
          watches_.erase(it);
        else if (it->second.onChange)
          it->second.onChange(v->state == XCB_VISIBILITY_FULLY_OBSCURED);
      }
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
  uint8_t xkbEvent_ = 0;
  bool xkbReady_ = false;
  bool shift_ = false;
  std::map<xcb_window_t, CoverWatch> watches_;
};

// Made on first use with the application's X connection; nullptr elsewhere.
X11Events* Events() {
  static std::unique_ptr<X11Events> events;
  static xcb_connection_t* madeFor = nullptr;
  xcb_connection_t* c = Connection();
  if (!c) return nullptr;
  if (!events || madeFor != c) {
    events = std::make_unique<X11Events>(c);
    madeFor = c;
  }
  return events.get();
}

}  // namespace

void PrepareX11Connection() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

bool ShiftKeyDown() {
  if (X11Events* events = Events(); events && events->XkbReady()) return events->Shift();
  // Asked of the window system: callers within 40 ms (well below what a hand
  // notices) share one answer.
  static QElapsedTimer asked;
  static bool held = false;
  if (!asked.isValid() || asked.elapsed() >= 40) {
    asked.start();
    held = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
  }
  return held;
}

void WatchCovered(QWidget* window, std::function<void(bool covered)> onChange) {
  if (!window || !window->isWindow()) return;
  if (X11Events* events = Events()) events->Watch(window, std::move(onChange));
}

}  // namespace lumetra::platform
