/*
 * Turns hot key registrations into passive key grabs on the X11 root window and turns grabbed key
 * events back into WM_HOTKEY messages. Register maps the virtual key to a keysym and then to a
 * keycode through a cached keyboard mapping. It grabs that keycode four times, so the key still
 * matches whatever the Caps Lock and Num Lock state is. nativeEventFilter strips those lock bits
 * from incoming key events and looks the key up in grabs_. The Alt and Num Lock modifier bits are
 * read when the object is built, from the Qt X connection found at that time.
 */
#include "platform/global_hotkeys_ui.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace lumetra::platform {
namespace {

// The class stores the connection as void*; each use turns it back into an xcb connection through
// this cast.
xcb_connection_t* Connection(void* c) { return static_cast<xcb_connection_t*>(c); }

// xcb replies are allocated with malloc and must be released with free; the alias does that when a
// reply leaves scope, early returns included.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Maps a Windows-style virtual key to an X keysym, or 0 for any key not listed, which makes
// Register fail. Letters map to their lower-case keysym, and F1 to F12 map to twelve consecutive
// keysyms, so VK_F1 + 3 gives 0xFFBE + 3.
uint32_t KeysymFor(unsigned vk) {
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';  // the unshifted letter
  if (vk >= VK_F1 && vk < VK_F1 + 12) return 0xFFBE + (vk - VK_F1);
  switch (vk) {
    case VK_BACK: return 0xFF08;
    case VK_RETURN: return 0xFF0D;
    case VK_HOME: return 0xFF50;
    case VK_PRIOR: return 0xFF55;
    case VK_NEXT: return 0xFF56;
    case VK_END: return 0xFF57;
    case VK_INSERT: return 0xFF63;
    default: return 0;
  }
}

// Keysyms looked up in the keyboard mapping to learn which modifier bits carry Alt and Num Lock on
// this keyboard.
constexpr uint32_t kAltL = 0xFFE9;
constexpr uint32_t kNumLock = 0xFF7F;

}  // namespace

// Without a QGuiApplication on X11, or with no screen, connection_ stays null: Available() is
// false and Register refuses everything. Grabs go only to the first screen's root window.
X11HotKeys::X11HotKeys() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  connection_ = x11->connection();
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(Connection(connection_)));
  if (!screens.rem) {
    connection_ = nullptr;
    return;
  }
  root_ = screens.data->root;
  ReadModifierMasks();
  // Installed only once a connection exists, so the destructor's early return for a null
  // connection never leaves a filter installed.
  QCoreApplication::instance()->installNativeEventFilter(this);
}

// Releases every recorded grab with all four lock variants; xcb only queues requests, so the flush
// is what actually sends the ungrabs.
X11HotKeys::~X11HotKeys() {
  if (!connection_) return;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  for (const Grab& g : grabs_) Ungrab(g.keycode, g.mask);
  xcb_flush(Connection(connection_));
}

// Finds which of Mod1 to Mod5 hold the Alt and Num Lock keys. The reply lists
// keycodes_per_modifier codes for each of the eight modifiers, in the order Shift, Lock, Control,
// Mod1..Mod5, so index 3 is Mod1 with mask 1 << 3 = 0x08. If the query fails, the defaults from
// the header stay.
void X11HotKeys::ReadModifierMasks() {
  xcb_connection_t* c = Connection(connection_);
  Reply<xcb_get_modifier_mapping_reply_t> map(
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
  if (!map) return;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
  const int per = map->keycodes_per_modifier;
  const uint8_t alt = KeycodeFor(kAltL), numLock = KeycodeFor(kNumLock);
  // Mod1..Mod5 are the modifiers a keyboard layout may assign freely.
  for (int mod = 3; mod < 8; ++mod)
    for (int k = 0; k < per; ++k) {
      xcb_keycode_t code = codes[mod * per + k];
      // Unused slots in a modifier's row are 0.
      if (code == 0) continue;
      if (code == alt) altMask_ = static_cast<uint16_t>(1u << mod);
      if (code == numLock) numLockMask_ = static_cast<uint16_t>(1u << mod);
    }
}

// Returns the first keycode that produces the keysym, or 0 when none does or the mapping cannot be
// fetched. The table holds keysymsPerKey_ entries per keycode, starting at min_keycode. The search
// runs level by level, so a key that gives the symbol at level 0 wins over a lower keycode that
// needs a higher level.
uint8_t X11HotKeys::KeycodeFor(uint32_t keysym) {
  if (!connection_ || keysym == 0) return 0;
  xcb_connection_t* c = Connection(connection_);
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  // Filled on first use, and again after a MappingNotify has cleared it.
  if (keysyms_.empty()) {
    Reply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr),
        &std::free);
    if (!map) return 0;
    const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(map.get());
    keysyms_.assign(all, all + xcb_get_keyboard_mapping_keysyms_length(map.get()));
    keysymsPerKey_ = map->keysyms_per_keycode;
  }
  const uint32_t* syms = keysyms_.data();
  const int per = keysymsPerKey_;
  // Guards against a short reply, so that every index i * per + level read below exists.
  if (per <= 0 || static_cast<int>(keysyms_.size()) < count * per) return 0;
  // The key that gives the symbol unshifted is preferred over one that needs a level.
  for (int level = 0; level < per; ++level)
    for (int i = 0; i < count; ++i)
      if (syms[i * per + level] == keysym) return static_cast<uint8_t>(setup->min_keycode + i);
  return 0;
}

// Any earlier grab for this window and id is released first, so a failure further down leaves the
// id with no hot key at all. Only Control, Shift and Alt are translated; the Alt bit comes from
// ReadModifierMasks.
bool X11HotKeys::Register(WindowHandle window, int id, unsigned modifiers, unsigned virtualKey) {
  if (!connection_) return false;
  Unregister(window, id);  // a new choice under the same identifier replaces the old one
  const uint8_t keycode = KeycodeFor(KeysymFor(virtualKey));
  if (keycode == 0) return false;
  uint16_t mask = 0;
  if (modifiers & MOD_CONTROL) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & MOD_SHIFT) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & MOD_ALT) mask |= altMask_;
  // Within the program a key belongs to one window, as everywhere else.
  if (std::any_of(grabs_.begin(), grabs_.end(),
                  [&](const Grab& g) { return g.keycode == keycode && g.mask == mask; }))
    return false;

  // Caps Lock and Num Lock must not make the key stop working.
  xcb_connection_t* c = Connection(connection_);
  // Each combination is grabbed separately because X matches the modifier state exactly. With
  // numLockMask_ 0x10, Ctrl+F5 is grabbed with masks 0x04, 0x06, 0x14 and 0x16.
  const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
  xcb_void_cookie_t cookies[4];
  // Checked requests let each failure be collected below instead of arriving later as an error
  // event.
  for (int i = 0; i < 4; ++i)
    cookies[i] = xcb_grab_key_checked(c, 0, root_, mask | locks[i], keycode, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC);
  bool taken = false;
  for (auto cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      taken = true;  // BadAccess: another program holds it
      std::free(error);
    }
  }
  // If any variant failed, all four are released, including those that succeeded, and the key is
  // not recorded.
  if (taken) {
    Ungrab(keycode, mask);
    xcb_flush(c);
    return false;
  }
  grabs_.push_back({window, id, modifiers, virtualKey, keycode, mask});
  return true;
}

void X11HotKeys::Ungrab(uint8_t keycode, uint16_t mask) {
  xcb_connection_t* c = Connection(connection_);
  const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
  for (uint16_t lock : locks) xcb_ungrab_key(c, keycode, root_, mask | lock);
}

// With no connection, grabs_ is always empty, so the lookup returns before the connection is
// touched.
void X11HotKeys::Unregister(WindowHandle window, int id) {
  auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.window == window && g.id == id; });
  if (it == grabs_.end()) return;
  Ungrab(it->keycode, it->mask);
  xcb_flush(Connection(connection_));
  grabs_.erase(it);
}

// Returning true keeps Qt from processing the event any further.
bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client; masking it handles those like real ones.
  const uint8_t type = event->response_type & 0x7F;
  if (type == XCB_MAPPING_NOTIFY) keysyms_.clear();  // another layout: asked for again
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  if (key->event != root_) return false;  // typing into one of our own windows
  // Only the low eight modifier bits are compared, and without the lock bits, so the state matches
  // the mask as it was registered. For example, Ctrl+Alt with Num Lock on arrives as 0x1C and is
  // compared as 0x0C.
  const uint16_t state = key->state & 0xFF & ~(XCB_MOD_MASK_LOCK | numLockMask_);
  for (const Grab& g : grabs_) {
    if (g.keycode != key->detail || g.mask != state) continue;
    // The release is swallowed too, but only the press posts WM_HOTKEY, with the registered id as
    // wParam.
    if (type == XCB_KEY_PRESS)
      PostMessage(g.window, WM_HOTKEY, static_cast<WParam>(g.id), HotKeyLParam(g.modifiers, g.virtualKey));
    return true;
  }
  return false;
}

}  // namespace lumetra::platform
