/*
 * Carries out the bar menu's definition commands: the modal editor, the single export window, the
 * import through a file dialog, and files dropped on a bar. Every file dialog goes through
 * ChooseFile, which uses the installed chooser when one is set and a real QFileDialog otherwise.
 * Imports run inside a platform::SavePoint scope, and their message box is shown only after that
 * scope has ended. The editor refuses to open while the list is empty, the maintenance walk runs
 * or it is already open, and the preselected row lives in the editor state only while the form
 * runs.
 */
#include "dialogs/definition_menu_ui.h"

#include <QFileDialog>
#include <QPointer>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "definitions/definition_exchange.h"
#include "dialogs/definition_editing.h"
#include "dialogs/news_edit_form_ui.h"
#include "dialogs/news_export_form_ui.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "platform/window_ui.h"

namespace lumetra {

namespace {

// A function-local static, made on first use; it stays empty until SetFileChooser installs a
// chooser.
FileChooser& Chooser() {
  static FileChooser chooser;
  return chooser;
}

// Save dialogs accept any name and open dialogs only existing files; cancelling or ending with no
// selection gives nothing, otherwise the first selected path.
std::optional<std::string> RealFileDialog(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent, request.caption, request.folder, request.filter);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  // Replaces the dialog's entry filter: folders and executable files are listed, the "." entry is
  // not.
  if (request.executables) dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDot);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

// QPointer turns null once the self-deleting export window is gone, so the next OpenExportWindow
// makes a fresh one.
QPointer<TNewsExportForm>& ExportWindow() {
  static QPointer<TNewsExportForm> window;
  return window;
}

// The extension with its dot, lower-cased: "/a/B.NUD" gives ".nud". A dot followed by a later
// slash belongs to a folder, so "/a.b/c" gives empty, as does a name without a dot.
std::string LowerExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
  return QString::fromStdString(path.substr(dot)).toLower().toStdString();
}

// What became of one file the user gave, and whether it was refused.
std::pair<std::string, bool> ImportOneFile(const std::string& path, int bar) {
  const std::string ext = LowerExtensionOf(path);
  // Lowering the extension first lets ".NCD" and ".ncd" alike reach the colour import.
  if (ext == ".ncd" || ext == ".nc2") {
    const ColourImportResult colours = ImportColours(path, bar);
    // The drop landed on this bar, so it is visible: it takes the skin at once.
    if (colours.imported > 0 && colours.withPictures)
      platform::PostMessage(MainWindowHandle(), to_main::kOpenBar, static_cast<platform::WParam>(bar),
                            colours.lastIndex);
    return {ColourImportText(path, colours), colours.refusal != ImportRefusal::None};
  }
  if (ext == ".nud" || ext == ".nu2") {
    DefinitionImportResult result;
    ImportDefinitions(path, kImportUser, bar, &result);
    return {DefinitionImportText(path, result), result.refusal != ImportRefusal::None};
  }
  // Any other extension is refused; the message names only the part after the last slash, turned
  // into program text.
  const size_t slash = path.rfind('/');
  return {SJ("「") + platform::Utf8ToSjis(slash == std::string::npos ? path : path.substr(slash + 1)) +
              SJ("」はニュース定義ファイル（.NUD、.NU2）でも色設定ファイル（.NCD、.NC2）でもないため、"
                 "取り込みませんでした。"),
          true};
}

}  // namespace

// The old chooser is moved out before the new one goes in, so the caller can hand it back later to
// restore it.
FileChooser SetFileChooser(FileChooser chooser) {
  FileChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

std::optional<std::string> ChooseFile(QWidget* parent, const FileDialogRequest& request) {
  // An empty std::function tests false, so SetFileChooser with an empty chooser brings back the
  // real dialog.
  return Chooser() ? Chooser()(parent, request) : RealFileDialog(parent, request);
}

QString DefinitionFileFilter() {
  // The files are written in capitals; other programs may have used lower case.
  return QStringLiteral(u"ヘッドラインニュースＵＲＬデータ (*.NUD *.nud)");
}

bool OpenDefinitionEditor(int bar, int preselect) {
  DefinitionEditorState& state = definitionEditor();
  // A refusal leaves the editor state untouched and reports no change.
  if (NewsList().Count <= 0 || MaintenanceWalkRunning() || state.EditorOpen) return false;
  if (bar < 0 || bar >= kBarCount) bar = 0;
  MakeCurrentBar(bar);
  // A preselect outside the list is stored as -1, which leaves the choice of the first row to the
  // editor.
  state.PreselectIndex = preselect >= 0 && preselect < NewsList().Count ? preselect : -1;
  {
    // The form lives only in this block, so it is destroyed before PreselectIndex is cleared and
    // DefinitionsChanged is read.
    TNewsEditForm form(bar);
    form.exec();
  }
  state.PreselectIndex = -1;
  return state.DefinitionsChanged;
}

TNewsExportForm* OpenExportWindow(int bar) {
  QPointer<TNewsExportForm>& window = ExportWindow();
  // Only the first call makes the window; later calls just show it and bring it forward.
  if (!window) {
    window = new TNewsExportForm(bar);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  platform::ForceForeground(window);
  return window;
}

bool ImportDefinitionFileInteractive(int bar, QWidget* parent) {
  FileDialogRequest request;
  request.filter = DefinitionFileFilter();
  request.defaultSuffix = QStringLiteral("NUD");
  request.folder = QString::fromStdString(app().DataFolder);
  request.fileName = QStringLiteral("*.NUD");
  request.caption = QStringLiteral(u"ヘッドラインニュースＵＲＬのインポート");
  std::optional<std::string> path = ChooseFile(parent, request);
  if (!path) return false;
  DefinitionImportResult result;
  {
    platform::SavePoint point;
    ImportDefinitions(*path, kImportUser, bar, &result);
  }
  // The icon is a warning whenever the import gave any refusal.
  platform::ShowMessage(DefinitionImportText(*path, result), result.refusal == ImportRefusal::None
                                                                 ? platform::PromptIcon::Information
                                                                 : platform::PromptIcon::Warning);
  return true;
}

void HandleDroppedFiles(int bar, const std::vector<std::string>& paths) {
  // A bar number outside 0 to kBarCount-1 falls back to bar 0, as in OpenDefinitionEditor.
  if (bar < 0 || bar >= kBarCount) bar = 0;
  std::string text;
  bool refused = false;
  {
    platform::SavePoint point;
    for (const std::string& path : paths) {
      auto [told, wasRefused] = ImportOneFile(path, bar);
      // Reports of several files are joined with a blank line between them; one refused file turns
      // the whole box into a warning.
      text += (text.empty() ? "" : "\n\n") + told;
      refused = refused || wasRefused;
    }
  }
  // One box for the whole drop.
  if (!text.empty())
    platform::ShowMessage(text, refused ? platform::PromptIcon::Warning : platform::PromptIcon::Information);
}

}  // namespace lumetra
