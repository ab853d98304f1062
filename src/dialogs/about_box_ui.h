#pragma once
// TAboutBox "情報": the program's name, version and address, the program icon
// and links to the manual's pages on versions and support. Not modal; one at
// a time.
#include <QDialog>
#include <QIcon>
#include <string>

class QLabel;
class QPushButton;

namespace lumetra {

struct AboutBoxContent {
  std::string version;  // the project's version
  QIcon icon;           // the program's icon
};

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(AboutBoxContent content, QWidget* parent = nullptr);

  QLabel* ProductName;
  QLabel* Version;
  QLabel* Platform;
  QLabel* AddressLine;
  QPushButton* OkButton;

  // The addresses behind the links and the icon.
  static std::string LatestVersionAddress();
  static std::string SupportAddress();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void OpenLink(const std::string& address);
  void Leave();
  bool left_ = false;
};

}  // namespace lumetra
