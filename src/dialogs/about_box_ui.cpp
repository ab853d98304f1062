/*
 * Builds the about dialog: the product name in a bold font, the platform, the version, a line with
 * the Qt version and the local address, the program icon, and two links into the local help file.
 * The icon and both links go through OpenLink, which starts the browser named in the settings when
 * one is appointed and otherwise hands the address to the system. Showing the dialog calls
 * PostAppButton(1, 2) and brings the window forward. Closing or finishing runs Leave, which calls
 * DisableBars(2) and PostAppButton(0, 2) only once per showing.
 */
#include "dialogs/about_box_ui.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/settings.h"
#include "platform/fonts_ui.h"
#include "platform/process_launcher.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "platform/window_ui.h"

namespace lumetra {

namespace {

// The UI texts are UTF-8 literals, so every one is converted through this helper.
QString U(const char* text) { return QString::fromUtf8(text); }

// The program's icon; a click opens the maker's page as the links do.
class IconLabel : public QLabel {
 public:
  explicit IconLabel(std::function<void()> clicked) : clicked_(std::move(clicked)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A click counts only for a left-button release still inside the label, so pressing and then
    // dragging off cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

QLabel* Link(const char* lead, const char* text, const std::string& address, std::function<void()> open) {
  // The address is HTML-escaped so that characters such as & or quotes in a help-file path cannot
  // break the href attribute.
  auto* label = new QLabel(U(lead) + QStringLiteral(" <a href=\"%1\">%2</a>")
                                         .arg(QString::fromStdString(address).toHtmlEscaped(), U(text)));
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // The label's own href is not followed: the activated link only triggers the caller's callback,
  // so links open the same way as the icon.
  QObject::connect(label, &QLabel::linkActivated, label, [open] { open(); });
  return label;
}

// Builds a file URL to the help file with the anchor appended, for example "#support". With no
// help file configured, the result is empty, and OpenLink then does nothing.
std::string ManualPage(const char* anchor) {
  const std::string manual = app().HelpFile;
  if (manual.empty()) return {};
  return QUrl::fromLocalFile(QString::fromStdString(manual)).toString().toStdString() + "#" + anchor;
}

}  // namespace

std::string TAboutBox::LatestVersionAddress() { return ManualPage("version"); }
std::string TAboutBox::SupportAddress() { return ManualPage("support"); }

TAboutBox::TAboutBox(AboutBoxContent content, QWidget* parent)
    : QDialog(parent),
      ProductName(new QLabel(QString::fromLatin1(platform::kApplicationTitle))),
      Version(new QLabel(QStringLiteral("Version %1").arg(QString::fromStdString(content.version)))),
      Platform(new QLabel(U("For Linux (X11 / XWayland)"))),
      AddressLine(new QLabel),
      OkButton(new QPushButton(QStringLiteral("OK"))) {
  setObjectName(QStringLiteral("AboutBox"));
  // The caption's word for the Windows version has no counterpart here.
  setWindowTitle(U("情報"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  Version->setObjectName(QStringLiteral("Version"));
  AddressLine->setObjectName(QStringLiteral("AddressLine"));
  OkButton->setObjectName(QStringLiteral("OkButton"));
  // The bold title font is resolved from a Japanese family name, then given a fixed pixel size so
  // its size does not depend on the screen's DPI.
  QFont bold = platform::ResolveFont(SJ("ＭＳ Ｐゴシック"));
  bold.setPixelSize(16);
  bold.setBold(true);
  ProductName->setFont(bold);
  AddressLine->setText(QStringLiteral("Winsock Version : 1.1 (Qt %1)   IP addres : %2")
                           .arg(QString::fromLatin1(qVersion()), QString::fromStdString(app().LocalAddress)));

  auto* icon = new IconLabel([this] { OpenLink(LatestVersionAddress()); });
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  // The 48-pixel icon sits centred in a 52-pixel box.
  icon->setPixmap(content.icon.pixmap(48, 48));
  icon->setFixedSize(52, 52);
  icon->setAlignment(Qt::AlignCenter);

  auto* text = new QVBoxLayout;
  text->addWidget(ProductName);
  text->addWidget(Platform);
  text->addWidget(Version);
  text->addSpacing(6);
  QLabel* latest = Link("最新バージョンは", "ここをクリックして確認して下さい", LatestVersionAddress(),
                        [this] { OpenLink(LatestVersionAddress()); });
  latest->setObjectName(QStringLiteral("LatestVersionLink"));
  QLabel* support = Link("ユーザーサポートは", "ここをクリックして受け付けています", SupportAddress(),
                         [this] { OpenLink(SupportAddress()); });
  support->setObjectName(QStringLiteral("SupportLink"));
  text->addWidget(latest);
  text->addWidget(support);
  text->addSpacing(6);
  text->addWidget(AddressLine);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  OkButton->setDefault(true);
  OkButton->setAutoDefault(true);
  connect(OkButton, &QPushButton::clicked, this, [this] { accept(); });
  // The fixed size comes from sizeHint, so this must run after every widget and layout has been
  // added.
  setFixedSize(sizeHint());
  // The dialog is centred on the primary screen's available area; when there is no screen, it
  // stays where Qt placed it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

void TAboutBox::OpenLink(const std::string& address) {
  // An empty address, which comes from having no help file, opens nothing.
  if (address.empty()) return;
  const Settings& s = settings();
  // A designated browser that cannot be started fails silently.
  if (s.BrowsAppoint && !s.BrowsName.empty())
    platform::StartProgram("\"" + s.BrowsName + "\" " + address);
  else
    platform::OpenAddress(address);
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reset on every showing, so a dialog that is shown again runs Leave again when it next closes.
  left_ = false;
  PostAppButton(1, 2);
  platform::ForceForeground(this);
}

void TAboutBox::Leave() {
  // A single closing can reach both closeEvent and done, so the guard keeps the bars from being
  // disabled twice.
  if (left_) return;
  left_ = true;
  DisableBars(2);
  PostAppButton(0, 2);
}

void TAboutBox::closeEvent(QCloseEvent* event) {
  Leave();
  QDialog::closeEvent(event);
}

void TAboutBox::done(int result) {
  Leave();
  QDialog::done(result);
}

}  // namespace lumetra
