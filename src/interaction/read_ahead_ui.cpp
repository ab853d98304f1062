/*
 * Runs the read-ahead for each bar. ReadAhead is the instance that articlePreview returns; it
 * receives headline pointings and bar presses and forwards them to a BarPreview created for a bar
 * on first use. BarPreview waits out a single-shot delay, checks that the pointer is still on the
 * armed address, and then either opens the picture popup or starts an HTTP GET with a deadline,
 * buffering its chunks. When the request completes, the answer becomes popup text shown next to
 * the pointer. All bars share lastStarted_ so that one address is not fetched twice, and watching_
 * counts running requests, keeping an application event filter installed so that any mouse press
 * cancels them.
 */
#include "interaction/read_ahead_ui.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QFontMetrics>
#include <algorithm>
#include <map>

#include "core/settings.h"
#include "definitions/news_definition.h"
#include "interaction/article_text.h"
#include "interaction/picture_popup_ui.h"
#include "interaction/preview_request.h"
#include "interaction/preview_rules.h"
#include "interaction/read_ahead_popup_ui.h"
#include "platform/fixed_text.h"
#include "platform/fonts_ui.h"
#include "platform/http_client.h"
#include "platform/sjis_text.h"
#include "ticker/bar_list.h"
#include "ticker/news_monitor.h"

namespace lumetra {

namespace {

// A function-local static, returned by reference so that the constructor and destructor can set
// and clear it.
ReadAhead*& Installed() {
  static ReadAhead* readAhead = nullptr;
  return readAhead;
}

// Falls back to the primary screen when the point lies on no screen, so callers can always
// dereference the result.
QScreen* ScreenAt(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  return screen ? screen : QGuiApplication::primaryScreen();
}

// Accepts null and returns false for it.
bool InFront(const QWidget* window) { return window && window->isVisible() && window->isActiveWindow(); }

}  // namespace

// One bar's read-ahead: its delay, its request and its popup.
class BarPreview : public QObject {
 public:
  // The timers and the client are children of this object and are deleted with it.
  BarPreview(ReadAhead& owner, int bar) : owner_(owner), bar_(bar) {
    delay_ = new QTimer(this);  // HtmlPopupTimer
    delay_->setSingleShot(true);
    connect(delay_, &QTimer::timeout, this, [this] { DelayPassed(); });
    shownTimer_ = new QTimer(this);  // PopUpTimer
    // Repeats every 100 ms for as long as the popup is shown; ShownTick decides when it goes.
    shownTimer_->setInterval(100);
    connect(shownTimer_, &QTimer::timeout, this, [this] { ShownTick(); });
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] { EndRequest(); });
    client_ = new platform::HttpClient(this);
    connect(client_, &platform::HttpClient::documentData, this, [this](const QByteArray& chunk) { Data(chunk); });
    connect(client_, &platform::HttpClient::requestDone, this,
            [this](int status, platform::HttpError error) { Done(status, error); });
  }
  // Aborts any request and, through fetching_, releases this bar's share of the button watch.
  ~BarPreview() override { EndRequest(); }

  // Each arming aborts the running request and restarts the delay, so only the last arming within
  // PopupWait reaches DelayPassed; a negative PopupWait counts as 0. With hideNow, lastStarted_ is
  // cleared so the same address can be shown again.
  void Arm(const std::string& url, const std::string& headline, std::function<std::string()> pointed, bool hideNow) {
    if (hideNow) {
      HidePopup();
      owner_.lastStarted_.clear();
    }
    armed_ = url;
    armedHeadline_ = headline;
    pointed_ = std::move(pointed);
    ClosePicturePopup();
    EndRequest();
    delay_->start(std::max(0, settings().PopupWait));
  }

  void Cancel() {
    HidePopup();
    delay_->stop();
    EndRequest();
    ClosePicturePopup();
    // Pointing at the same headline again previews it anew.
    owner_.lastStarted_.clear();
  }

  // The armed address wins; otherwise the shown address is returned, but only while the popup is
  // visible.
  std::string Previewing() const {
    if (!armed_.empty()) return armed_;
    return popup_ && popup_->isVisible() ? shownUrl_ : std::string();
  }
  TSakiyomiHintWindow* Popup() const { return popup_.get(); }
  bool Fetching() const { return fetching_; }
  bool PopupInFront() const { return InFront(popup_.get()); }

 private:
  std::string PointedNow() const { return pointed_ ? pointed_() : std::string(); }

  // Null when the bar does not exist or its definition index is outside the list.
  NewsDefinition* Definition() const {
    TNewsMonitor* bar = NewsMonitorOf(bar_);
    TIPlist5& list = NewsList();
    const int index = bar ? bar->DefinitionIndex() : -1;
    return index >= 0 && index < list.Count ? &list[index] : nullptr;
  }

  void DelayPassed() {
    std::string& lastStarted = owner_.lastStarted_;
    // The bar no longer keeps the preview, so the arming is dropped and nothing is fetched.
    if (!owner_.KeepsPreview(bar_)) {
      armed_.clear();
      lastStarted.clear();
      return;
    }
    const std::string pointed = PointedNow();
    // The pointer moved to another address during the delay: nothing is fetched and the popup is
    // hidden.
    if (pointed != armed_) {
      lastStarted.clear();
      HidePopup();
      return;
    }
    // An address already started by any bar is not fetched again until something clears
    // lastStarted_.
    if (armed_ == lastStarted) return;  // shown already
    // Recorded before the request so that Done can check the pointer is still on it.
    lastStarted = pointed;
    std::string url = armed_;
    const NewsDefinition* d = Definition();
    // A definition whose URL contains "2ch" marks a board page: the redirector is stripped here
    // and boardPage_ is passed on to the scan options.
    const bool board = d && FieldText(d->Url).find("2ch") != std::string::npos;
    if (board) url = WithoutBoardRedirector(url);
    switch (PreviewKindOf(url)) {
      case PreviewKind::Picture:
        HidePopup();
        ShowPicture(url);
        return;
      case PreviewKind::Nothing: return;
      case PreviewKind::Article: break;
    }
    // Such addresses end the step here, leaving any shown popup as it is.
    if (NeverFetched(url)) return;
    ClosePicturePopup();
    HidePopup();
    EndRequest();
    // runningHeadline_ is snapshotted so that a later Arm cannot change the headline of the answer
    // being fetched.
    requestUrl_ = WithoutDotSegments(url);
    runningHeadline_ = armedHeadline_;
    boardPage_ = board;
    SetUpPreviewRequest(*client_, requestUrl_);
    fetching_ = true;
    // Paired with the WatchButtons(false) call in EndRequest, which runs only while fetching_ is
    // set.
    owner_.WatchButtons(true);
    // If the deadline passes, the request is aborted through EndRequest.
    deadline_->start(previewRequests().limits.deadlineMs);
    client_->Get(requestUrl_);
  }

  void Data(const QByteArray& chunk) {
    // The size is checked before appending, so a chunk that would pass maxArticleBytes ends the
    // request and is itself not kept.
    if (static_cast<size_t>(buffer_.size() + chunk.size()) > previewRequests().limits.maxArticleBytes) {
      // Far beyond what a preview shows: the rest is not read.
      EndRequest();
      return;
    }
    buffer_.append(chunk);
  }

  void Done(int status, platform::HttpError error) {
    // The buffer and the URL are copied first, because EndRequest clears the buffer.
    const std::string bytes = buffer_.toStdString();
    const std::string url = requestUrl_;
    EndRequest();
    // A network failure ends silently; a redirection loop answers with its
    // last redirection, whose status is shown.
    if (error != platform::HttpError::None && error != platform::HttpError::TooManyRedirects) return;
    const std::string& lastStarted = owner_.lastStarted_;
    // The answer is shown only while the pointer is still on the address last started; a Cancel or
    // a move to another address drops it.
    if (lastStarted.empty() || PointedNow() != lastStarted) return;
    // If the bar no longer keeps the preview, the answer is still shown when this bar's popup is
    // itself in front.
    if (!owner_.KeepsPreview(bar_) && !PopupInFront()) return;
    ArticleAnswer answer;
    answer.url = url;
    answer.headline = runningHeadline_;
    answer.status = status;
    answer.reason = std::string(platform::TrimBlanks(client_->ReasonPhrase().toStdString()));
    answer.bytes = bytes;
    answer.yahoo = url.find("yahoo") != std::string::npos;
    // An empty optional means there is nothing to show, so no popup appears.
    const std::optional<std::string> text = ArticlePopupText(answer, ScanOptions());
    if (text) ShowReadAhead(*text);
  }

  ArticleScanOptions ScanOptions() const {
    const Settings& s = settings();
    ArticleScanOptions o;
    // The line width is at least 40 and the line count is at least 1.
    o.maxLineWidth = std::max(40, s.PopupLen3);
    o.maxLines = std::max(1, s.PopupLine2);
    o.boardPage = boardPage_;
    // Shared pointers keep the font metrics and the width cache alive in every copy of charWidth
    // after this function returns; each distinct character string is measured once per options
    // object.
    auto metrics = std::make_shared<QFontMetrics>(platform::ResolveFont(s.PopupFontName3, s.PopupFontSize > 0 ? s.PopupFontSize : 9));
    auto widths = std::make_shared<std::map<std::string, int, std::less<>>>();
    o.charWidth = [metrics, widths](std::string_view ch) {
      auto it = widths->find(ch);
      if (it != widths->end()) return it->second;
      const int w = metrics->horizontalAdvance(platform::SjisToQString(ch));
      widths->emplace(std::string(ch), w);
      return w;
    };
    return o;
  }

 public:
  // Shows the popup with `text` (entities decoded here) next to the pointer.
  void ShowReadAhead(const std::string& text) {
    const Settings& s = settings();
    // Created on the first show and reused afterwards.
    if (!popup_) popup_.reset(new TSakiyomiHintWindow(bar_));
    const QPoint pointer = QCursor::pos();
    TNewsMonitor* bar = NewsMonitorOf(bar_);
    // The monitor is the one under the bar's centre, or under the pointer when the bar is missing;
    // the popup wraps at that monitor's width minus 56.
    QScreen* screen = bar ? ScreenAt(bar->geometry().center()) : ScreenAt(pointer);
    popup_->SetText(DecodePopupEntities(text), screen->geometry().width() - 56);
    TextPopupPlace place;
    place.pointer = pointer;
    place.size = popup_->size();
    place.side = PopupSideFromStored(s.PopupPosition);
    // The monitor of bar 0 is passed for placement only when bar 0 exists.
    if (TNewsMonitor* bar0 = NewsMonitorOf(0)) place.bar0Monitor = ScreenAt(bar0->geometry().center())->geometry();
    place.monitor = screen->geometry();
    // Recorded so that Previewing can report the shown address.
    shownUrl_ = owner_.lastStarted_;
    popup_->ShowAt(TextPopupRect(place));
    shownTimer_->start();
  }

 private:
  void ShownTick() {
    // Hides only when neither the bar or a host window keeps the preview nor a popup is in front;
    // clearing lastStarted_ lets the same headline be fetched again.
    if (owner_.KeepsPreview(bar_) || owner_.PopupsInFront(bar_)) return;
    HidePopup();
    owner_.lastStarted_.clear();
  }

  void HidePopup() {
    shownTimer_->stop();
    if (popup_) popup_->HidePopup();
  }

  // Can run any number of times, because fetching_ makes WatchButtons(false) happen only once per
  // request.
  void EndRequest() {
    deadline_->stop();
    client_->Abort();
    buffer_.clear();
    if (fetching_) {
      fetching_ = false;
      owner_.WatchButtons(false);
    }
  }

  ReadAhead& owner_;
  const int bar_;
  QTimer* delay_;
  QTimer* shownTimer_;
  QTimer* deadline_;
  platform::HttpClient* client_;
  QByteArray buffer_;
  std::unique_ptr<TSakiyomiHintWindow> popup_;
  std::string armed_, armedHeadline_;
  std::function<std::string()> pointed_;
  std::string requestUrl_, runningHeadline_, shownUrl_;
  bool boardPage_ = false;
  bool fetching_ = false;
};

// Registers as the pointer listener and becomes the instance that articlePreview returns.
ReadAhead::ReadAhead() {
  AddHeadlinePointerListener(this);
  Installed() = this;
}

ReadAhead::~ReadAhead() {
  RemoveHeadlinePointerListener(this);
  // Cleared only if no other ReadAhead has replaced this one.
  if (Installed() == this) Installed() = nullptr;
  // Destroying the bars runs EndRequest, which lowers watching_ through WatchButtons(false) while
  // the owner is still whole; the check below then sees the remaining count.
  for (auto& bar : bars_) bar.reset();
  if (watching_ > 0) qApp->removeEventFilter(this);
  ClosePicturePopup();
}

ReadAhead* articlePreview() { return Installed(); }

BarPreview& ReadAhead::Of(int bar) {
  // Out-of-range bars are clamped to 0 through kBarCount-1, so -3 maps to bar 0; the public
  // methods check the range before calling this.
  auto& slot = bars_[static_cast<size_t>(std::clamp(bar, 0, kBarCount - 1))];
  if (!slot) slot = std::make_unique<BarPreview>(*this, std::clamp(bar, 0, kBarCount - 1));
  return *slot;
}

void ReadAhead::HeadlinePointed(TNewsMonitor& bar, const std::string& url, const std::string& headline) {
  // QPointer makes the callback answer "" once the bar is deleted, which never equals the armed
  // address because Arm rejects empty URLs.
  QPointer<TNewsMonitor> target(&bar);
  Arm(bar.Number(), url, headline, [target] {
    if (!target) return std::string();
    return PointerOf(*target).UrlAt(QCursor::pos()).url;
  });
}

void ReadAhead::BarPressed(TNewsMonitor& bar) { Cancel(bar.Number()); }

void ReadAhead::Arm(int bar, const std::string& url, const std::string& headline, std::function<std::string()> pointed,
                    bool hideNow) {
  // An out-of-range bar or an empty address is ignored.
  if (bar < 0 || bar >= kBarCount || url.empty()) return;
  Of(bar).Arm(url, headline, std::move(pointed), hideNow);
}

void ReadAhead::Cancel(int bar) {
  if (bar < 0 || bar >= kBarCount) return;
  // A bar without a BarPreview has nothing to cancel except the picture popup.
  if (bars_[static_cast<size_t>(bar)])
    bars_[static_cast<size_t>(bar)]->Cancel();
  else
    ClosePicturePopup();
}

std::string ReadAhead::Previewing(int bar) const {
  if (bar < 0 || bar >= kBarCount || !bars_[static_cast<size_t>(bar)]) return {};
  return bars_[static_cast<size_t>(bar)]->Previewing();
}

TSakiyomiHintWindow* ReadAhead::Popup(int bar) const {
  if (bar < 0 || bar >= kBarCount || !bars_[static_cast<size_t>(bar)]) return nullptr;
  return bars_[static_cast<size_t>(bar)]->Popup();
}

bool ReadAhead::Fetching(int bar) const {
  return bar >= 0 && bar < kBarCount && bars_[static_cast<size_t>(bar)] && bars_[static_cast<size_t>(bar)]->Fetching();
}

void ReadAhead::AddHostWindow(QWidget* window) {
  if (!window) return;
  // The window is removed before it is added, so each window appears once; the removal also prunes
  // windows that were deleted.
  RemoveHostWindow(window);
  hosts_.emplace_back(window);
}

void ReadAhead::RemoveHostWindow(QWidget* window) {
  // Drops the given window and any QPointer that has gone null.
  std::erase_if(hosts_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
}

bool ReadAhead::KeepsPreview(int bar) const {
  TNewsMonitor* window = NewsMonitorOf(bar);
  if (!window) return false;
  // The window under the pointer, followed up to its top, is the bar.
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  // Walks parents from the widget under the pointer, for at most 100 levels.
  for (int level = 0; under && level < 100; ++level, under = under->parentWidget())
    if (under == window) return true;
  // An active bar keeps its preview even when the pointer is elsewhere.
  if (window->isActiveWindow()) return true;
  for (const QPointer<QWidget>& host : hosts_)
    if (InFront(host)) return true;
  return false;
}

bool ReadAhead::PopupsInFront(int bar) const {
  // There is no range check here; the only caller passes its own bar number.
  if (bars_[static_cast<size_t>(bar)] && bars_[static_cast<size_t>(bar)]->PopupInFront()) return true;
  return InFront(PicturePopup());
}

void ReadAhead::WatchButtons(bool on) {
  // A mouse button pressed anywhere in the program while a request runs
  // cancels the preview (as the bar's own press does).
  if (on && watching_++ == 0) qApp->installEventFilter(this);
  if (!on && watching_ > 0 && --watching_ == 0) qApp->removeEventFilter(this);
}

bool ReadAhead::eventFilter(QObject* watched, QEvent* event) {
  // Cancels every bar that is fetching; the event is then passed on, so the press still reaches
  // its target.
  if (event->type() == QEvent::MouseButtonPress && watching_ > 0) {
    for (int bar = 0; bar < kBarCount; ++bar)
      if (bars_[static_cast<size_t>(bar)] && bars_[static_cast<size_t>(bar)]->Fetching()) Cancel(bar);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lumetra
