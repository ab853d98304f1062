#pragma once
// TOptionSet "ｵﾌﾟｼｮﾝ設定": a tree of pages on the left, the page on the right,
// "&OK", "ｷｬﾝｾﾙ(&C)" and "適用(&A)" below. The controls show the settings
// and the current bar's slot; only OK and Apply copy them back (DataSet)
// and apply them to the running program at once. The settings are written
// when the dialog opens, so that Cancel can read back what was stored, and
// again when it closes after OK or Apply. One dialog at a time; it is not
// modal.
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/subsystem_ports.h"
#include "dialogs/account_editing.h"
#include "dialogs/option_bindings_ui.h"
#include "platform/message_port.h"

class QCheckBox;
class QEventLoop;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumetra {

// What the dialog reaches beyond the settings: the other windows through the
// main window's ports, the tray's pictures, and the editors it opens.
struct OptionSetContext {
  SubsystemPorts* ports = nullptr;
  // A built-in tray picture (tray_logic.h numbering) and a picture file.
  std::function<QIcon(int builtInImage)> builtInPicture;
  std::function<QIcon(const std::string& path)> pictureFile;
  // "取得ニュースのカスタマイズ", "スキン・表示色のカスタマイズ", "見逃したくないキーワードの登録"
  // for the bar; an empty one leaves its button disabled.
  std::function<void(int bar)> definitionEditor;
  std::function<void(int bar)> colourEditor;
  std::function<void(int bar)> keywordList;
};

class PopupSample;

// The controls the dialog's rules reach beyond their own binding.
struct OptionControls {
  // 全般
  QCheckBox* autostart = nullptr;
  // 音設定
  QCheckBox* voice = nullptr;
  QCheckBox* softalk = nullptr;
  QCheckBox* bouyomi = nullptr;
  QLabel* voiceFileLabel = nullptr;
  QLineEdit* voiceFile = nullptr;
  QPushButton* voiceFileBrowse = nullptr;
  QSlider* voiceSpeed = nullptr;
  QSlider* voiceVolume = nullptr;
  std::vector<QWidget*> voiceVolumeRow;
  std::vector<QWidget*> mailSounds;
  // メール
  QCheckBox* mailCheck = nullptr;
  std::vector<QWidget*> mailDependents;
  QCheckBox* mailDataDisp = nullptr;
  std::vector<QWidget*> mailDataLen;
  QCheckBox* mailIgnoreErrors = nullptr;
  // アカウント
  QListWidget* accountList = nullptr;
  QLineEdit* accountServer = nullptr;
  QLineEdit* accountUser = nullptr;
  QLineEdit* accountPassword = nullptr;
  QLineEdit* accountName = nullptr;
  QCheckBox* accountPaused = nullptr;
  std::vector<QRadioButton*> accountAuth;
  std::vector<QRadioButton*> accountMailer;
  QPushButton* accountAdd = nullptr;
  QPushButton* accountNew = nullptr;
  QPushButton* accountDelete = nullptr;
  // 接続
  QCheckBox* dialUp = nullptr;
  std::vector<QWidget*> dialUpDependents;
  QCheckBox* proxy = nullptr;
  std::vector<QWidget*> proxyDependents;
  QCheckBox* proxyAuth = nullptr;
  std::vector<QWidget*> proxyAuthDependents;
  // アイコン
  std::vector<std::function<void()>> iconPreviews;
  // ヘッドラインニュース
  QComboBox* lineMode = nullptr;
  // 時刻合わせ
  QCheckBox* clock = nullptr;
  QLabel* clockServerLabel = nullptr;
  QLineEdit* clockServer = nullptr;
  QPushButton* clockSearch = nullptr;
  // ウィンドウの配置
  QCheckBox* autoMove = nullptr;
  std::vector<QWidget*> autoMoveDependents;
  // ブラウザ
  QCheckBox* browser = nullptr;
  std::vector<QWidget*> browserDependents;
  QCheckBox* boardBrowser = nullptr;
  std::vector<QWidget*> boardBrowserDependents;
  // 先読みポップアップ
  PopupSample* popupSample = nullptr;
  QComboBox* popupFont = nullptr;
  QLineEdit* popupSize = nullptr;
  QLabel* popupBack = nullptr;
  QLabel* popupText = nullptr;
  QLabel* popupTitle = nullptr;
};

// What a page builder works with.
struct OptionPageBuild {
  OptionForm& form;
  Settings& settings;
  BarSlot& slot;
  int bar;
  OptionControls& controls;
  const OptionSetContext& context;
  QWidget* dialog;
  // The voice settings while editing: switching the back-end keeps each one's values.
  Settings& voiceDraft;
};

class TOptionSet : public QDialog {
 public:
  // Opens for bar `bar` (0-5, anything else 0): the settings are written
  // first, the controls filled, "全般" selected.
  TOptionSet(int bar, OptionSetContext context, QWidget* parent = nullptr);
  ~TOptionSet() override;

  int Bar() const { return bar_; }
  platform::WindowHandle Handle() const;
  // Message 1224 opens this page once the dialog shows.
  void SetPreselectedPage(int page) { preselected_ = page; }
  void ShowPage(int page);
  int CurrentPage() const;
  QWidget* Page(int page) const;
  QTreeWidget* Tree() const { return tree_; }
  bool ApplyEnabled() const;

  // "&OK": Apply, then close.
  void Ok();
  // "適用(&A)": DataSet, the settings written and read back.
  void Apply();
  // "ｷｬﾝｾﾙ(&C)": the settings read back, then close.
  void Cancel();
  // Copies the controls into the settings and applies what changed; false
  // when a field was refused (its old value stays and shows again).
  bool DataSet();

  // The server search of "最適サーバーの検索" is running.
  bool ServerSearchRunning() const { return searchRunning_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);
  void BuildPages();
  void LoadControls();
  void OnChanged();
  void UpdateDependencies();
  void SwitchVoiceBackend();
  void LoadVoiceControls();
  void StoreVoiceControls();
  bool StoreVoice();
  void BuildAccountPage(QWidget* page);
  void ShowAccounts(int select);
  void ShowAccountFields(int row);
  AccountFields AccountFieldsShown() const;
  void AccountFieldLeft();
  void SearchServer();
  void ApplyToBar(const Settings& before, const BarSlot& slotBefore, int lineMode);
  void FormClose();

  const int bar_;
  OptionSetContext context_;
  std::unique_ptr<platform::MessagePort> port_;
  std::vector<OptionBinding> bindings_;
  std::unique_ptr<OptionForm> form_;
  OptionControls controls_;
  Settings voiceDraft_;
  VoiceBackend shownBackend_ = VoiceBackend::Bouyomi;
  std::unique_ptr<AccountEditing> accounts_;
  int accountRow_ = -1;
  std::string characterAtOpening_;
  QTreeWidget* tree_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* applyButton_ = nullptr;
  std::optional<int> preselected_;
  bool loading_ = false;
  bool applied_ = false;  // OK or Apply was used since opening
  bool closing_ = false;
  bool closed_ = false;
  bool searchRunning_ = false;
  bool closeAfterSearch_ = false;
  QEventLoop* searchLoop_ = nullptr;
};

}  // namespace lumetra
