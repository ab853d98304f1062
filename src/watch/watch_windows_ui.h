#pragma once
// The watch lists beside the bars, as the main window installs them: the
// keyword watch joins the page parser, a new find reaches the found-URL list
// through its bar (message 1234) with the keyword-hit sound, the bar menu's
// "記事の閲覧" and "ニュースを見逃すな！" items open their windows, and the
// tray sees the found-URL list through a FoundListPort.
#include <QPointer>
#include <functional>
#include <memory>

#include "core/subsystem_ports.h"
#include "watch/keyword_watcher.h"

namespace lumetra {

struct BarMenuServices;
class TSearchListForm;

class WatchWindows {
 public:
  // `keywordHitSound` plays the sound of a new find; without one the
  // desktop's bell rings (when "BeepGo" is on).
  explicit WatchWindows(std::function<void()> keywordHitSound = {});
  ~WatchWindows();
  WatchWindows(const WatchWindows&) = delete;
  WatchWindows& operator=(const WatchWindows&) = delete;

  // The bar menu's entries of the watch lists.
  void AddMenuServices(BarMenuServices& services);
  // The found-URL list as the main window's tray and hub see it.
  std::unique_ptr<FoundListPort> MakeFoundListPort();

  // Message 1234 at a bar: the list refreshed and shown (made when needed);
  // a new find (`byUser` false) sounds first.
  void ShowFoundList(bool byUser);
  // The found-URL list window, while it exists.
  TSearchListForm* FoundListWindow() const;
  KeywordWatcher& Watcher() { return watcher_; }

 private:
  std::function<void()> keywordHitSound_;
  KeywordWatcher watcher_;
  QPointer<TSearchListForm> foundList_;
  std::function<void(int, bool)> previousShowFoundList_;
};

}  // namespace lumetra
