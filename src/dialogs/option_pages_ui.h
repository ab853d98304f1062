#pragma once
// The pages of the options dialog, one builder each (the account page is
// the dialog's own, since it keeps the editing of the account list). A
// builder makes the page's controls through the OptionForm, which binds each
// to its setting, and leaves in OptionControls what the dialog's rules need.
#include <QString>

#include "dialogs/option_set_ui.h"

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;

namespace lumetra {

QWidget* BuildGeneralPage(OptionPageBuild& b);          // 0 一般設定全般
QWidget* BuildSoundPage(OptionPageBuild& b);            // 1 音設定
QWidget* BuildLogPage(OptionPageBuild& b);              // 2 送受信ログ設定
QWidget* BuildMailPage(OptionPageBuild& b);             // 3 メール設定
QWidget* BuildInternetAssistPage(OptionPageBuild& b);   // 5 インターネットアシスト
QWidget* BuildConnectionPage(OptionPageBuild& b);       // 6 接続
QWidget* BuildIconsPage(OptionPageBuild& b);            // 7 アイコン
QWidget* BuildHeadlinesPage(OptionPageBuild& b);        // 8 ヘッドラインニュース
QWidget* BuildClockPage(OptionPageBuild& b);            // 9 時刻合わせ
QWidget* BuildPlacementPage(OptionPageBuild& b);        // 10 ウィンドウの配置
QWidget* BuildBrowsersPage(OptionPageBuild& b);         // 11 ブラウザ設定
QWidget* BuildPopupPage(OptionPageBuild& b);            // 12 先読みポップアップ
QWidget* BuildBoardsPage(OptionPageBuild& b);           // 13 ２ちゃんねる

// A page: its heading (the page's title) over a column of rows; the column
// is returned for the builder to fill.
QWidget* NewPage(int page, QVBoxLayout*& column);
QGroupBox* NewGroup(const char* captionUtf8, QGridLayout*& grid);
// A row of widgets from the left (nullptr: a stretch).
QBoxLayout* Row(std::initializer_list<QWidget*> widgets);
QString Utf8(const char* text);
// The line-mode list ("１行", "２行", "３行") and the stored line modes (1, 0, 2).
int LineModeItem(int lineMode);
int LineModeOfItem(int item);

// The page's live sample of the read-ahead popup.
class PopupSample : public QWidget {
 public:
  explicit PopupSample(QWidget* parent = nullptr);
  void Show(const QString& family, int size, const QColor& back, const QColor& text, const QColor& title);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font_;
  QColor back_, text_, title_;
};

}  // namespace lumetra
