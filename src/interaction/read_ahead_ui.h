#pragma once
// The read-ahead: when the pointer rests on a headline for the delay of the
// options ("PopupWait"), the bar fetches the article in the background and
// shows its title and first lines in its popup (TSakiyomiHintWindow) next to
// the pointer; a link to a picture opens the picture popup instead. Each bar
// has its own request, delay and popup; a new arming or any press aborts the
// request. The popup goes when the pointer leaves the bar (unless the popup,
// the picture or a list window the preview was started from is in front).
// The article list and the found-URL list start previews of their rows
// through Arm.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interaction/bar_pointer_ui.h"
#include "core/bar_table.h"

class QWidget;

namespace lumetra {

class BarPreview;
class TSakiyomiHintWindow;

class ReadAhead : public QObject, public HeadlinePointerListener {
 public:
  // Listens to the pointer of every bar while it lives.
  ReadAhead();
  ~ReadAhead() override;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  void HeadlinePointed(TNewsMonitor& bar, const std::string& url, const std::string& headline) override;
  void BarPressed(TNewsMonitor& bar) override;

  // Arms the preview of `url` for bar `bar` from another window: `pointed`
  // answers which address the pointer is on now (a row of that window), so the
  // preview goes when the pointer has moved on.
  // `hideNow`: the popup shown for another address goes at once.
  void Arm(int bar, const std::string& url, const std::string& headline, std::function<std::string()> pointed,
           bool hideNow = false);
  // What a press does: popup hidden, request and timers stopped, picture closed.
  void Cancel(int bar);
  // The address armed or shown for the bar ("" when none).
  std::string Previewing(int bar) const;

  // Windows that keep a preview going while they are in front (the article
  // list and the found-URL list), besides the bar and the popups themselves.
  void AddHostWindow(QWidget* window);
  void RemoveHostWindow(QWidget* window);

  // The bar's popup (nullptr before its first preview).
  TSakiyomiHintWindow* Popup(int bar) const;
  // A request of the bar is running.
  bool Fetching(int bar) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class BarPreview;
  BarPreview& Of(int bar);
  // The pointer is over the bar, the bar or a host window is in front.
  bool KeepsPreview(int bar) const;
  bool PopupsInFront(int bar) const;
  void WatchButtons(bool on);

  std::array<std::unique_ptr<BarPreview>, kBarCount> bars_;
  std::vector<QPointer<QWidget>> hosts_;
  std::string lastStarted_;  // the address last fetched or shown, for all bars
  int watching_ = 0;         // requests running that a press cancels
};

// The read-ahead the main window made (nullptr: none; the lists then start no previews).
ReadAhead* articlePreview();

}  // namespace lumetra
