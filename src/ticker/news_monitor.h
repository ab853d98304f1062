#pragma once
// TNewsMonitor: the bar window. A frameless tool window holding one ticker
// (LightStr1); docked to a screen edge it reserves that edge like a panel,
// auto-hidden it shrinks to a thin strip there, floating it is an ordinary
// window. The window keeps its creation and close, its message table and its
// events; each of its concerns is a collaborator of its own:
//   BarLayout       (bar_layout.h)        the re-layout and the look operations
//   BarDocking      (bar_docking.h)       placement, the docked place, the reserved edge, stacking
//   BarAutoHide     (bar_auto_hide.h)     auto-hide at the edge
//   BarSlide        (bar_slide.h)         the hide-all slide
//   BarShape        (bar_shape.h)         transparency and the window's shape
//   BarDrag         (bar_drag.h)          moving and sizing by the pointer
//   BarNews         (bar_news.h)          the definitions and headlines, the patrol model
//   BarViewerLink   (bar_viewer_link.h)   the companion viewer's requests
//   BarScreenSaver  (bar_screen_saver.h)  the news screen saver hand-off
// The pointer beyond dragging belongs to the interaction layer, which
// installs a BarInputHandler; the read-aloud, the found-URL list and the
// weekly weather table attach through bar_attachments.h. The plain rules all
// of them apply live in bar_geometry, bar_settings and bar_definitions.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/bar_placement.h"
#include "definitions/colour_sets.h"
#include "platform/message_port.h"
#include "ticker/bar_geometry.h"
#include "ticker/bar_settings.h"

class QTimer;

namespace lumetra {

class TLightStr;
struct TickerBar;
struct PatrolBar;
class BarAutoHide;
class BarDocking;
class BarDrag;
class BarInputHandler;
class BarLayout;
class BarNews;
class BarScreenSaver;
class BarShape;
class BarSlide;
class BarViewerLink;
class WeeklyTableView;

class TNewsMonitor : public QWidget {
 public:
  // Takes the current bar number (CurrentBarNumber()) and runs the creation
  // steps; the bar is shown at the end unless the program is closing.
  TNewsMonitor();
  ~TNewsMonitor() override;

  int Number() const { return number_; }
  platform::WindowHandle Handle() const;
  TickerBar& Bar() { return *bar_; }
  const TickerBar& Bar() const { return *bar_; }
  TLightStr* LightStr1 = nullptr;
  // The small white panel a colour-keyed bar keeps to be grabbed by.
  QWidget* Panel1 = nullptr;
  BarEdge Edge() const;
  bool Closed() const { return closed_; }
  // Closing or closed: nothing new starts.
  bool Leaving() const { return closing_ || closed_; }
  bool ShownOnce() const { return shownOnce_; }
  // The slot's colour set (nullptr when the index is outside the list).
  const ColourSet* Set() const;
  bool SkinLook() const;
  // A skin of fixed size whose picture could be read.
  bool FixedSkin() const;

  // --- Collaborators -----------------------------------------------------------
  BarLayout& Layout() { return *layout_; }
  BarDocking& Docking() { return *docking_; }
  const BarDocking& Docking() const { return *docking_; }
  BarAutoHide& AutoHide() { return *autoHide_; }
  const BarAutoHide& AutoHide() const { return *autoHide_; }
  BarSlide& Slide() { return *slide_; }
  const BarSlide& Slide() const { return *slide_; }
  BarShape& Shape() { return *shape_; }
  BarDrag& Drag() { return *drag_; }
  const BarDrag& Drag() const { return *drag_; }
  BarNews& News() { return *news_; }
  const BarNews& News() const { return *news_; }
  BarViewerLink& Viewer() { return *viewer_; }
  BarScreenSaver& ScreenSaver() { return *screenSaver_; }
  const BarScreenSaver& ScreenSaver() const { return *screenSaver_; }
  // The weekly weather table, when one is attached (bar_attachments.h).
  WeeklyTableView* WeeklyTable() { return weeklyTable_.get(); }

  // --- Pointer and keyboard --------------------------------------------------------
  // The interaction layer's handler of the pointer (replacing any before).
  void SetInputHandler(std::unique_ptr<BarInputHandler> handler);
  BarInputHandler* InputHandler() { return input_.get(); }
  // The hint and the pointer's shape over the bar and its ticker.
  void SetHint(const QString& hint);
  QString Hint() const { return hint_; }
  void SetPointerShape(Qt::CursorShape shape);
  // A browser was opened for a headline: the text holds still meanwhile.
  void StartBrowserPause();

  // --- What other windows ask of the bar -----------------------------------------
  // Each hands on to its collaborator (see there).
  int DefinitionIndex() const;
  void ShowDefinition(int index);
  void SetHeadlines(std::vector<std::string> lines, std::vector<std::string> links);
  const std::vector<std::string>& Links() const;
  void NewsChange(int direction);
  void ParseDefinition(int index, bool background);
  int ShownDefinition() const;
  void RecollectPatrolled();
  void FetchShownDefinition();
  PatrolBar* PatrolModel() const;
  void RestartTicker();

  void TaskBarModeToEdge();
  void UpDateBarcl();
  void Relayout(bool force = true);
  void WindowZorderSet();
  void ChoosePlacementItem(BarPlacement placement);
  void ChooseStacking(BarStacking stacking);
  bool ToggleAutoHide();
  void ToggleOutline();
  void SetLineMode(int lineMode);
  void SetAlpha(int alpha);
  void ReapplyColourSet();
  bool AutoHideOn() const;
  bool AutoHidden() const;
  QRect PlacedRect() const;

  int HitTest(QPoint local) const;
  void BeginDrag(int hit, QPoint global);
  void ContinueDrag(QPoint global);
  void EndDrag(QPoint global);
  bool Dragging() const;

  bool Sliding() const;
  bool SlidHidden() const;
  void BeginSlide(bool outwards, QPoint away);
  bool SlideOneStep();
  void FinishSlide();

  // The companion viewer's window as the bar last heard of it; 0: none.
  platform::WindowHandle ViewerWindow() const;

  // "閉じる": the bar is no longer visible and its size is to be found again.
  void CloseByUser();
  // Close: saves the settings, ends the scroll thread (up to 20 s), goes.
  void FormClose();

  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);

  // What the settings load and save see of this window.
  BarWindowFacts Facts() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Create();
  void ScreensChanged();
  void HotKey(int id);
  void PauseForRest();

  const int number_;
  std::unique_ptr<TickerBar> bar_;
  std::unique_ptr<platform::MessagePort> port_;
  std::unique_ptr<BarLayout> layout_;
  std::unique_ptr<BarDocking> docking_;
  std::unique_ptr<BarAutoHide> autoHide_;
  std::unique_ptr<BarSlide> slide_;
  std::unique_ptr<BarShape> shape_;
  std::unique_ptr<BarDrag> drag_;
  std::unique_ptr<BarNews> news_;
  std::unique_ptr<BarViewerLink> viewer_;
  std::unique_ptr<BarScreenSaver> screenSaver_;
  std::unique_ptr<WeeklyTableView> weeklyTable_;
  std::unique_ptr<BarInputHandler> input_;
  QTimer* browserPauseTimer_ = nullptr;
  QTimer* restTimer_ = nullptr;  // lets the text go once the pointer has left
  QString hint_;
  bool shownOnce_ = false;
  bool closed_ = false;
  bool closing_ = false;
};

}  // namespace lumetra
