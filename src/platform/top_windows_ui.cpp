/*
 * Reads the desktop's top-level windows over the X connection Qt already holds, fills a TopWindow
 * for each, and closes or searches them. Each public function calls Connect afresh. Atom interns
 * names once per connection, and Items and Bytes read 32-bit and 8-bit properties, giving an empty
 * result on failure or on any other format. TopLevelWindows takes the order from ClientWindows,
 * drops this process's windows, and reads each window's title, class, height and allowed actions.
 * FindOrCloseWindows hands that list to ChooseWindow and closes the window it picks.
 */
#include "platform/top_windows_ui.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include "platform/sjis_text.h"

namespace lumetra::platform {
namespace {

// xcb replies are allocated with malloc and left to the caller; Reply owns one, frees it with
// std::free, and may hold null when a request failed.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

struct X11 {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  explicit operator bool() const { return connection != nullptr; }
};

// An empty X11 results when the application is not a QGuiApplication or is not on X11; the first
// screen's root window is used.
X11 Connect() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* native = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!native || !native->connection()) return {};
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(native->connection()));
  if (!screens.rem) return {};
  return {native->connection(), screens.data->root};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The cache is keyed by connection as well as name, so a later connection never gets another's
  // atoms; a failed intern is cached as XCB_ATOM_NONE and not asked again.
  static std::map<std::pair<xcb_connection_t*, std::string>, xcb_atom_t> cache;
  auto key = std::make_pair(c, std::string(name));
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // only_if_exists is 0, so a missing atom is created rather than returned as none.
  auto reply = Take(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  cache[key] = atom;
  return atom;
}

// The 32-bit items of a property (windows, atoms, cardinals).
std::vector<uint32_t> Items(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                            uint32_t max = 4096) {
  auto reply = Take(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, max), nullptr));
  // A missing property, or one of another type, comes back with format 0 and gives an empty list.
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes, hence the division: 12 bytes give three items.
  return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// The bytes are kept as they stand, embedded nulls included, which WM_CLASS needs.
std::string Bytes(xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
}

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  for (unsigned char ch : latin1) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      // Each Latin-1 byte is its own code point and takes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

bool Contains(const std::vector<uint32_t>& list, uint32_t item) {
  return item != XCB_ATOM_NONE && std::find(list.begin(), list.end(), item) != list.end();
}

// Top-level client windows, topmost first.
std::vector<xcb_window_t> ClientWindows(const X11& x) {
  xcb_connection_t* c = x.connection;
  std::vector<uint32_t> list = Items(c, x.root, Atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
  // _NET_CLIENT_LIST is kept in mapping order, so this fallback orders windows by when they were
  // mapped, not by stacking.
  if (list.empty()) list = Items(c, x.root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
  if (list.empty()) {
    // No window manager keeps a list: the root's mapped children are the clients.
    auto tree = Take(xcb_query_tree_reply(c, xcb_query_tree(c, x.root), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      auto attributes = Take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
      // Only viewable windows that are not override-redirect are kept, which leaves out unmapped
      // windows, menus and tooltips.
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
        list.push_back(children[i]);
    }
  }
  // Both lists, and the tree's children, run bottom to top, so after reversing index 0 is the
  // topmost.
  std::reverse(list.begin(), list.end());  // stacking order is bottom to top
  return list;
}

}  // namespace

std::vector<TopWindow> TopLevelWindows() {
  const X11 x = Connect();
  if (!x) return {};
  xcb_connection_t* c = x.connection;
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
  const xcb_atom_t allowed = Atom(c, "_NET_WM_ALLOWED_ACTIONS");
  const xcb_atom_t maxH = Atom(c, "_NET_WM_ACTION_MAXIMIZE_HORZ");
  const xcb_atom_t maxV = Atom(c, "_NET_WM_ACTION_MAXIMIZE_VERT");
  const xcb_atom_t resize = Atom(c, "_NET_WM_ACTION_RESIZE");
  const xcb_atom_t minimize = Atom(c, "_NET_WM_ACTION_MINIMIZE");
  const uint32_t self = static_cast<uint32_t>(::getpid());
  constexpr uint32_t kTitleWords = 1024;  // 1024 characters of an 8-bit title, more than enough of UTF-8

  std::vector<TopWindow> windows;
  for (xcb_window_t w : ClientWindows(x)) {
    const std::vector<uint32_t> pid = Items(c, w, pidAtom, XCB_ATOM_CARDINAL, 1);
    // Windows without _NET_WM_PID are kept; only a pid equal to this process's drops one.
    if (!pid.empty() && pid.front() == self) continue;
    TopWindow t;
    t.id = w;
    auto name = Take(xcb_get_property_reply(c, xcb_get_property(c, 0, w, netName, utf8, 0, kTitleWords), nullptr));
    std::string title = Bytes(name.get());
    // An empty or missing UTF-8 _NET_WM_NAME falls back to the older WM_NAME, read with any type
    // and taken as Latin-1.
    if (title.empty()) {
      auto old = Take(xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, kTitleWords),
                                             nullptr));
      title = Latin1ToUtf8(Bytes(old.get()));
    }
    t.title = Utf8ToSjis(title);
    auto wmClass = Take(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    const std::string classes = Bytes(wmClass.get());
    // WM_CLASS holds the instance name, a null, then the class name, so "navigator\0Firefox\0"
    // gives "Firefox"; without a null the class stays empty.
    const size_t split = classes.find('\0');
    if (split != std::string::npos) t.windowClass = std::string(classes.c_str() + split + 1);
    // The height is the geometry reply's, in pixels, and stays 0 when the request fails.
    if (auto geometry = Take(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr))) t.height = geometry->height;
    const std::vector<uint32_t> actions = Items(c, w, allowed, XCB_ATOM_ATOM);
    if (!actions.empty()) {
      // Either maximise direction is enough; each flag is false when its action is missing from a
      // non-empty list.
      t.maximisable = Contains(actions, maxH) || Contains(actions, maxV);
      t.sizable = Contains(actions, resize);
      t.minimisable = Contains(actions, minimize);
    } else {
      // Without a window manager's word, a window whose size hints fix its
      // size can neither be sized nor maximised.
      const std::vector<uint32_t> hints = Items(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
      // Bits 4 and 5 of the flags word mark the minimum and maximum sizes, held in words 5-6 and
      // 7-8; equal pairs, such as min 300x100 with max 300x100, mean a fixed size. minimisable
      // stays true.
      constexpr uint32_t kMinSize = 1 << 4, kMaxSize = 1 << 5;
      if (hints.size() >= 9 && (hints[0] & kMinSize) && (hints[0] & kMaxSize) && hints[5] == hints[7] &&
          hints[6] == hints[8]) {
        t.sizable = false;
        t.maximisable = false;
      }
    }
    windows.push_back(std::move(t));
  }
  return windows;
}

void CloseTopLevelWindow(uint32_t id) {
  const X11 x = Connect();
  if (!x) return;
  xcb_connection_t* c = x.connection;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = id;
  const xcb_atom_t netClose = Atom(c, "_NET_CLOSE_WINDOW");
  // _NET_SUPPORTED on the root lists the requests the window manager handles; the close request
  // goes to the root with the substructure masks so that the window manager receives it.
  if (Contains(Items(c, x.root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM), netClose)) {
    event.type = netClose;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2;  // on the user's behalf
    xcb_send_event(c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
  } else {
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
    // A window that does not take the request is left alone, never killed.
    if (!Contains(Items(c, id, protocols, XCB_ATOM_ATOM), deleteWindow)) return;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask delivers the message to the client that created the window.
    xcb_send_event(c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }
  // No reply is awaited here, so the flush is what sends the buffered requests.
  xcb_flush(c);
}

uint32_t FindOrCloseWindows(const std::string& text, WindowSearch search, int bannerHeight) {
  // The list is read afresh on each call, so ChooseWindow's index refers to this very vector.
  const std::vector<TopWindow> windows = TopLevelWindows();
  const WindowChoice choice = ChooseWindow(windows, text, search, bannerHeight);
  if (choice.index < 0) return 0;
  // In a closing search the id is returned even when the examined window is too tall to close.
  const uint32_t id = windows[static_cast<size_t>(choice.index)].id;
  if (choice.close) CloseTopLevelWindow(id);
  return id;
}

bool X11ScreenSaverOn() {
  const X11 x = Connect();
  if (!x) return false;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x.connection, &xcb_screensaver_id);
  if (!extension || !extension->present) return false;
  auto info = Take(xcb_screensaver_query_info_reply(x.connection, xcb_screensaver_query_info(x.connection, x.root), nullptr));
  // ON and CYCLE count as on; OFF, DISABLED or a failed query give false.
  return info && (info->state == XCB_SCREENSAVER_STATE_ON || info->state == XCB_SCREENSAVER_STATE_CYCLE);
}

}  // namespace lumetra::platform
