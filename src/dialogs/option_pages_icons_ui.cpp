// Page 7 アイコン: a group per tray picture ("なし", "標準" or "指定" with a
// file) with its preview, and the idle animation switch.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/tray_logic.h"
#include "dialogs/option_pages_ui.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

// The stored names of each picture's pair ("…IconMode", "…IconFile").
const char* StoredNameOf(TrayPicture picture) {
  // Each picture maps to the prefix of its stored names. The final return covers any value outside
  // the listed enumerators.
  switch (picture) {
    case TrayPicture::Normal: return "Normal";
    case TrayPicture::Frame1: return "Message";
    case TrayPicture::Frame2: return "UserFound";
    case TrayPicture::NewMail: return "Mail";
    case TrayPicture::NotConnected: return "NoConnect";
    case TrayPicture::PopUpOff: return "NoPopUp";
    case TrayPicture::Checking: return "MailCheck";
    case TrayPicture::KeywordHit: return "Url";
  }
  return "Normal";
}

// Buttons in the order shown ("なし", "標準", "指定") and the modes they stand for.
constexpr int kModeOfButton[] = {1, 0, 2};
// This is the inverse of kModeOfButton. Mode 1 maps to button 0 and mode 2 to button 2, while mode
// 0 or any unknown mode falls on button 1.
int ButtonOfMode(int mode) { return mode == 1 ? 0 : (mode == 2 ? 2 : 1); }

}  // namespace

QWidget* BuildIconsPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(7, column);
  auto* groups = new QGridLayout;
  groups->setHorizontalSpacing(10);
  groups->setVerticalSpacing(6);
  int n = 0;
  for (const TrayPictureInfo& info : TrayPictureTable()) {
    // info.choice is a pointer to a member of Settings, so each table entry picks its own
    // IconChoice to edit.
    IconChoice& choice = b.settings.*(info.choice);
    const std::string stored = StoredNameOf(info.picture);
    QGridLayout* grid = nullptr;
    QGroupBox* group = NewGroup(info.caption, grid);
    // The prefix builds the names, for example "MailIconMode", "MailIconFile" and
    // "MailIconFileBrowse". The radio callbacks convert between the button number and the stored
    // mode.
    QWidget* modes = b.form.Radios((stored + "IconMode").c_str(), {"なし", "標準", "指定"},
                                   [&choice] { return ButtonOfMode(choice.Mode); },
                                   [&choice](int button) { choice.Mode = kModeOfButton[button]; });
    QLineEdit* file = b.form.Text((stored + "IconFile").c_str(), choice.File);
    file->setMinimumWidth(200);
    QPushButton* browse = b.form.Browse((stored + "IconFileBrowse").c_str());
    // The file field is both the dialog's parent and the edit it fills, so the dialog starts at
    // the path already typed.
    QObject::connect(browse, &QPushButton::clicked, file, [file] { BrowseForFile(file, file, FileKind::Icon); });
    auto* preview = new QLabel;
    preview->setObjectName(QString::fromStdString(stored + "IconPreview"));
    preview->setFixedSize(32, 32);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(modes, 0, 0, 1, 2);
    grid->addWidget(preview, 0, 2, 2, 1);
    grid->addWidget(file, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->setColumnStretch(0, 1);
    const TrayPicture picture = info.picture;
    const OptionSetContext& context = b.context;
    // The preview reads the checked button, not the settings, so it shows a choice that has not
    // been stored yet. It keeps a reference to b.context, so the context must outlive the page.
    b.controls.iconPreviews.push_back([modes, file, browse, preview, picture, &context] {
      const QButtonGroup* buttons = modes->findChild<QButtonGroup*>();
      // With no button checked, the preview falls back to button 1, which is mode 0; the clamp
      // keeps the index inside the table.
      const int button = buttons && buttons->checkedId() >= 0 ? buttons->checkedId() : 1;
      const int mode = kModeOfButton[std::clamp(button, 0, 2)];
      file->setEnabled(mode == 2);
      browse->setEnabled(mode == 2);
      QIcon icon;
      if (mode == 2 && context.pictureFile) icon = context.pictureFile(file->text().toStdString());
      // A built-in picture is used for modes 0 and 1, and also when the chosen file gives an empty
      // icon.
      if (icon.isNull() && context.builtInPicture) icon = context.builtInPicture(BuiltInImageFor(picture, mode));
      preview->setPixmap(icon.pixmap(24, 24));
    });
    // The groups fill two columns: n = 0, 1, 2 go to (0,0), (0,1) and (1,0).
    groups->addWidget(group, n / 2, n % 2);
    ++n;
  }
  column->addLayout(groups);
  column->addWidget(b.form.Check("アニメーションをオフする", "IconAnimation", b.settings.IconAnimation));
  column->addStretch(1);
  return page;
}

}  // namespace lumetra
