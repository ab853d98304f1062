#pragma once
// TSpamListEditForm: the editor of the spam list ("スパム判定リストの登録")
// and of the exclusion list ("スパム除外リストの登録"). OK saves the list to
// its file; Cancel and Esc read it back from the file.
#include <QDialog>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTreeWidget;

namespace lumetra {

class TSpamListEditForm : public QDialog {
 public:
  TSpamListEditForm(bool exceptions, QWidget* parent = nullptr);
  ~TSpamListEditForm() override;

  // The key box preset (the mail window's "スパムリストへ追加"); the focus
  // goes to the content box.
  void PresetKey(const std::string& key);

  // The controls' actions (public for tests).
  void AddClick();     // "追加↓"
  void ChangeClick();  // "変更"
  void DeleteClick();  // "削除"
  void OkClick();
  void CancelClick();

  QComboBox* KeyBox() const { return key_; }
  QComboBox* ContentBox() const { return content_; }
  QRadioButton* AbsentButton() const { return absent_; }
  QCheckBox* DeleteBox() const { return deleteGo_; }
  QTreeWidget* List() const { return list_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::string RuleText() const;
  void AddRow(const std::string& rule);
  void SetRow(int row, const std::string& rule);
  void ShowRule(int row);
  void AddChoices(const std::string& key, const std::string& content);

  bool exceptions_;
  QComboBox* key_;
  QComboBox* content_;
  QRadioButton* present_;
  QRadioButton* absent_;
  QCheckBox* deleteGo_;
  QTreeWidget* list_;
};

// Opens the editor on one of the lists (modal); `key` presets the key box.
void OpenSpamListEditor(bool exceptions, QWidget* parent, const std::string& key);

}  // namespace lumetra
