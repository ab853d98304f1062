/*
 * Implements the main window's DialogsPort with real windows. Construction installs the one-line
 * input and the opacity dialog as the small dialogs and keeps what was installed before.
 * Destruction closes the open windows first and then puts that previous set back. The about box
 * and the options dialog are self-deleting windows held through QPointer, so asking again brings
 * the existing one forward; the definition editor and the wizard run modally.
 */
#include "dialogs/dialog_windows_ui.h"

#include <QPointer>

#include "core/main_window_calls.h"
#include "core/small_dialogs.h"
#include "definitions/news_definition.h"
#include "dialogs/about_box_ui.h"
#include "dialogs/definition_editing.h"
#include "dialogs/definition_menu_ui.h"
#include "dialogs/new_color_set_form_ui.h"
#include "dialogs/line_edit_ui.h"
#include "dialogs/opacity_dialog_ui.h"
#include "dialogs/opening_form_ui.h"
#include "dialogs/option_set_ui.h"
#include "dialogs/setup_wizard_ui.h"
#include "mail/mail_files.h"
#include "platform/window_ui.h"
#include "ticker/bar_list.h"

namespace lumetra {
namespace {

class DialogWindows final : public DialogsPort {
 public:
  explicit DialogWindows(DialogWindowsContext context) : context_(std::move(context)) {
    SmallDialogs dialogs;
    dialogs.lineInput = [](const LineInputRequest& request) { return RunLineInput(request); };
    dialogs.opacity = [](QWidget* window, int& opacity, int keyColour) {
      OpenWindowOpacityDialog(window, opacity, keyColour);
    };
    // Whatever was installed before is kept, so the destructor can put it back.
    previous_ = InstallSmallDialogs(std::move(dialogs));
  }
  ~DialogWindows() override {
    // Windows close before the earlier small dialogs return, while they can still reach the ones
    // installed here.
    CloseAll();
    InstallSmallDialogs(std::move(previous_));
  }

  bool AboutAvailable() const override { return true; }
  void ShowAbout() override {
    // about_ turns null once the box deletes itself on close, so the next call makes a new one.
    if (!about_) {
      about_ = new TAboutBox({context_.version, ProgramIcon()});
      about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->show();
    about_->raise();
    platform::ForceForeground(about_);
  }

  bool OptionsAvailable() const override { return true; }
  bool OptionsOpen() const override { return options_ && options_->isVisible(); }
  void FocusOptions() override {
    if (!OptionsOpen()) return;
    options_->show();
    options_->raise();
    platform::ForceForeground(options_);
  }
  void OpenOptions(int bar) override { OpenOptionsAt(bar, -1); }
  void OpenOptionsAt(int bar, int page) override {
    // A visible options dialog is only brought forward; the bar and page asked for are then
    // ignored.
    if (OptionsOpen()) {
      FocusOptions();
      return;
    }
    if (bar < 0 || bar >= kBarCount) bar = 0;
    SetCurrentBarNumber(bar);
    OptionSetContext context;
    context.ports = context_.ports;
    context.builtInPicture = context_.builtInPicture;
    context.pictureFile = context_.pictureFile;
    // The qualifier is needed because the member OpenDefinitionEditor would otherwise hide the
    // free function.
    context.definitionEditor = [](int b) { lumetra::OpenDefinitionEditor(b); };
    // The lambda captures this, so the options dialog must not call it after this object is gone.
    if (ColourEditorAvailable()) context.colourEditor = [this](int b) { OpenColourEditor(b); };
    context.keywordList = context_.keywordList;
    options_ = new TOptionSet(bar, std::move(context));
    options_->setAttribute(Qt::WA_DeleteOnClose);
    // A page of -1, as OpenOptions passes, leaves the dialog on its own first page.
    if (page >= 0) options_->SetPreselectedPage(page);
    options_->show();
    platform::ForceForeground(options_);
  }

  bool DefinitionEditorOpen() const override { return definitionEditor().EditorOpen; }
  // Another program asks (message 1425): the first bar that exists opens
  // the editor on that definition.
  bool EditDefinition(int index) override {
    // Refused while the editor is open or when the index is outside the list.
    if (definitionEditor().EditorOpen || index < 0 || index >= NewsList().Count) return false;
    int bar = 0;
    // Bar 0 is used when no bar exists.
    for (int b = 0; b < kBarCount; ++b)
      if (BarExists(b)) {
        bar = b;
        break;
      }
    return lumetra::OpenDefinitionEditor(bar, index);
  }
  void OpenColourEditor(int bar) override { OpenColourSetEditor(bar); }
  bool ColourEditorAvailable() const override { return true; }
  void CloseColourEditor() override { CloseColourSetEditor(); }
  bool OpenDefinitionEditor(int bar) override { return lumetra::OpenDefinitionEditor(bar); }
  void OpenDefinitionExport(int bar) override { OpenExportWindow(bar); }
  void ImportDefinitionFile(int bar) override { ImportDefinitionFileInteractive(bar); }

  bool RunSetupWizard() override {
    TSetUpWizerdFrom wizard;
    // wizard_ points at this stack object only while exec runs, so CloseAll can reject it then.
    wizard_ = &wizard;
    wizard.exec();
    wizard_ = nullptr;
    // The dial-up settings are reported only for a completed wizard.
    if (!wizard.Completed()) return false;
    if (wizard.Outcome().dialUpChanged) DialUpSettingsChanged();
    return true;
  }

  void ShowSplash() override {
    // While a splash exists, a second call does nothing.
    if (!splash_) splash_ = new TOpeningForm(ProgramIcon());
  }
  bool SplashShowing() const override { return !splash_.isNull(); }
  void CloseSplash() override {
    if (!splash_) return;
    splash_->close();
    // Deleting it turns splash_ null, so SplashShowing reports false afterwards.
    delete splash_;
  }

  void CloseAll() override {
    CloseSplash();
    // Rejecting ends the wizard's exec, and RunSetupWizard then returns false.
    if (wizard_) wizard_->reject();
    if (options_) options_->close();
    if (about_) about_->close();
  }

  void OpenBarOpacity(int bar) override { OpenBarOpacityDialog(bar); }

 private:
  // Built-in picture 0 is the program's icon; without that callback the icon stays empty.
  QIcon ProgramIcon() const { return context_.builtInPicture ? context_.builtInPicture(0) : QIcon(); }

  DialogWindowsContext context_;
  SmallDialogs previous_;
  QPointer<TOptionSet> options_;
  QPointer<TAboutBox> about_;
  QPointer<TOpeningForm> splash_;
  // A plain pointer, because the wizard lives on RunSetupWizard's stack and is never deleted here.
  TSetUpWizerdFrom* wizard_ = nullptr;
};

}  // namespace

std::unique_ptr<DialogsPort> MakeDialogWindows(DialogWindowsContext context) {
  return std::make_unique<DialogWindows>(std::move(context));
}

}  // namespace lumetra
