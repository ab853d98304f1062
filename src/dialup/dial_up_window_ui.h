#pragma once
// TDialUpMonitor, the window "メールモニター": a small borderless tool window
// at the bottom right of the work area that shows the connection's status,
// the countdowns, and the progress of a running mail check, with "接続" and
// "切断" when the remote-access service is there. Any point drags it, its
// edges size it, a right click opens its menu, a double click checks mail.
// It shows what the DialUpMonitor holds and passes the clicks to it.
#include <QWidget>
#include <functional>
#include <memory>

#include "core/subsystem_ports.h"
#include "dialup/dial_up_monitor.h"
#include "platform/message_port.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace lumetra {

// What the window's menu and double click ask of the program.
struct DialUpWindowCalls {
  std::function<void()> checkMail;    // "メールチェック", a double click
  std::function<void(int mailer)> startMailer;  // "メーラー１起動" (1), "メーラー２起動" (2)
  std::function<void()> serverCheck;  // "サーバーチェック"
};

// The stacking modes ("DialUpMonitorZoder_").
enum class MonitorMode { AutoHide = 0, OnTop = 1, OnBottom = 2, Normal = 3, AutoVanish = 4 };

class TDialUpMonitor : public QWidget, public DialUpView {
 public:
  TDialUpMonitor(DialUpMonitor& monitor, DialUpWindowCalls calls);
  ~TDialUpMonitor() override;

  platform::WindowHandle Handle() const;
  MonitorMode Mode() const;
  void SetMode(MonitorMode mode);
  // The hot key: front and back in the modes that live behind, else shown.
  void HotKey();
  // "閉じる": hidden, and not shown again by the mail check.
  void CloseByMenu();
  // Takes the placement of the current layout (LAN or dial-up).
  void RestorePlacement();
  void SavePlacement();
  // Re-registers the hot key after the options changed it.
  void RegisterHotKey();

  // DialUpView.
  bool IsShown() const override;
  void ShowWindow() override;
  void RaiseAndBack() override;
  void SendBack() override;
  void LanModeFound() override;
  void Render() override;
  int TextPixelWidth(const std::string& text) const override;
  int WindowWidth() const override { return width(); }
  int ClientWidth() const override { return contentsRect().width(); }

  // For tests and screenshots.
  QPushButton* ConnectButton() const { return connectButton_; }
  QPushButton* CloseButton() const { return closeButton_; }
  QCheckBox* AutoClose() const { return checkBox1_; }
  QCheckBox* AutoDial() const { return checkBox2_; }
  QLabel* Inf() const { return inf_; }
  QLabel* Inf2() const { return inf2_; }
  QLabel* Inf3() const { return inf3_; }
  QMenu* Menu() const { return menu_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildMenu();
  void ApplyMode();
  void ApplyOpacity();
  void VanishTick();
  void PlaceInCorner();
  Qt::Edges EdgesAt(const QPoint& p) const;
  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);

  DialUpMonitor& monitor_;
  DialUpWindowCalls calls_;
  std::unique_ptr<platform::MessagePort> port_;
  QLabel* inf_;
  QLabel* inf2_;
  QLabel* inf3_;
  QPushButton* connectButton_;
  QPushButton* closeButton_;
  QCheckBox* checkBox1_;
  QCheckBox* checkBox2_;
  QWidget* marker_;
  QMenu* menu_ = nullptr;
  QTimer* vanish_;
  QPoint dragStart_;
  QRect startGeometry_;
  Qt::Edges sizing_;
  bool dragging_ = false;
  bool placing_ = false;  // moves made by the program, not remembered
  bool menuJustUsed_ = false;
  bool wantShown_ = false;  // the mode "自動的に消える": shown while meant to be seen
};

// The connection monitor as the main window sees it; the window is made on
// first use. `monitor` outlives the port.
std::unique_ptr<DialUpPort> MakeDialUpPort(DialUpMonitor& monitor, DialUpWindowCalls calls);

}  // namespace lumetra
