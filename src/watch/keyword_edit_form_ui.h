#pragma once
// TSearchListEditForm ("見逃したくないキーワードの登録"): the watched keywords
// as a list, an edit box and "追加↓", "変更", "削除". OK writes
// "SearchList.txt"; Cancel and Esc read the list back from its file.
#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QTreeWidget;

namespace lumetra {

class TSearchListEditForm : public QDialog {
 public:
  explicit TSearchListEditForm(QWidget* parent = nullptr);
  ~TSearchListEditForm() override;

  // The controls' actions (public for tests).
  void AddClick();     // "追加↓" and Enter in the edit box
  void ChangeClick();  // "変更"
  void DeleteClick();  // "削除"
  void OkClick();
  void CancelClick();

  QLineEdit* Edit() const { return edit_; }
  QTreeWidget* List() const { return list_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int CurrentRow() const;
  // An entry that is no valid expression is refused, and the user told why.
  bool Refused(const std::string& entry);
  void Select(int row);
  void ReloadFromFile();

  QLineEdit* edit_;
  QTreeWidget* list_;
  std::vector<std::string> atOpening_;
};

// Opens the editor modally.
void OpenKeywordEditor(QWidget* parent = nullptr);

}  // namespace lumetra
