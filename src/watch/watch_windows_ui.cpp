/*
 * Owns the keyword watcher and the found-URL window and hooks them into the application. The
 * constructor registers the watcher as the parser's keyword watch and swaps its own showFoundList
 * into the bar attachments, keeping the previous one. The destructor restores both and deletes the
 * window. A find posts kKeywordFound to the bar's window. ShowFoundList reuses a live window
 * through kShow or creates a new one.
 */
#include "watch/watch_windows_ui.h"

#include <QApplication>

#include "core/messages.h"
#include "core/settings.h"
#include "interaction/bar_menu_ui.h"
#include "ticker/bar_attachments.h"
#include "ticker/bar_list.h"
#include "ticker/news_monitor.h"
#include "watch/found_list_form_ui.h"
#include "watch/keyword_edit_form_ui.h"
#include "watch/news_list_form_ui.h"

namespace lumetra {

namespace {

// Asks WatchWindows for the window on every call, so the answer follows the window being created
// or destroyed.
class FoundListView final : public FoundListPort {
 public:
  explicit FoundListView(WatchWindows& watch) : watch_(watch) {}
  platform::WindowHandle Window() const override {
    TSearchListForm* form = watch_.FoundListWindow();
    return form ? form->Handle() : 0;
  }
  bool Visible() const override {
    TSearchListForm* form = watch_.FoundListWindow();
    return form && form->Handle() != 0 && form->isVisible();
  }

 private:
  WatchWindows& watch_;
};

}  // namespace

WatchWindows::WatchWindows(std::function<void()> keywordHitSound)
    : keywordHitSound_(std::move(keywordHitSound)), watcher_([](int bar) {
        // Told through the bar, after the parse that found it.
        if (TNewsMonitor* window = NewsMonitorOf(bar))
          platform::PostMessage(window->Handle(), to_bar::kKeywordFound, 0, 0);
      }) {
  // Must be undone in the destructor, which passes nullptr.
  SetKeywordWatch(&watcher_);
  BarAttachments attached = barAttachments();
  previousShowFoundList_ = attached.showFoundList;
  attached.showFoundList = [this](int, bool byUser) { ShowFoundList(byUser); };
  InstallBarAttachments(std::move(attached));
}

WatchWindows::~WatchWindows() {
  SetKeywordWatch(nullptr);
  BarAttachments attached = barAttachments();
  attached.showFoundList = previousShowFoundList_;
  InstallBarAttachments(std::move(attached));
  // The QPointer is null when the window is already gone, and deleting null does nothing.
  delete foundList_.data();
}

void WatchWindows::AddMenuServices(BarMenuServices& services) {
  services.articleList = [](int bar) { OpenArticleList(bar); };
  services.foundList = [this](int) { ShowFoundList(true); };
  services.keywordList = [](int) { OpenKeywordEditor(); };
}

TSearchListForm* WatchWindows::FoundListWindow() const { return foundList_; }

std::unique_ptr<FoundListPort> WatchWindows::MakeFoundListPort() { return std::make_unique<FoundListView>(*this); }

void WatchWindows::ShowFoundList(bool byUser) {
  // Only an automatic find makes a sound; a supplied hit sound replaces the bell.
  if (!byUser) {
    if (keywordHitSound_)
      keywordHitSound_();
    else if (settings().BeepGo)
      QApplication::beep();
  }
  // A live window is told through a posted message, with lParam 1 for the user and 0 otherwise; a
  // missing window, or one without a handle, is replaced by a new one.
  if (foundList_ && foundList_->Handle() != 0) {
    platform::PostMessage(foundList_->Handle(), to_found_list::kShow, 0, byUser ? 1 : 0);
    return;
  }
  foundList_ = new TSearchListForm;
  foundList_->ShowList(byUser);
}

}  // namespace lumetra
