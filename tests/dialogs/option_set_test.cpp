// The options dialog driven as a user would, without a display: its edge
// cases (Cancel, Apply then Cancel, refused numbers, the proxy and the clock,
// the voice type, account edits thrown away), and every control named after
// a stored value carrying that value there and back.
#include "dialogs/option_set_ui.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <variant>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "core/settings.h"
#include "definitions/fixture.h"
#include "dialogs/window_support.h"
#include "mail/mail_files.h"
#include "platform/autostart.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/registry.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using platform::RegistryStore;
using platform::RootKey;
using test::Child;

class OptionsDialog : public test::DataFolderTest {
 public:
  // The cases of the table reach the fixture through it.
  using DataFolderTest::data;
  using DataFolderTest::program;

 protected:
  // The colour chooser is replaced by one that always returns 0x123456, so a swatch's Browse
  // button gets a fixed colour without a modal picker; the chooser that was set before is kept and
  // put back in TearDown.
  void SetUp() override {
    test::EnsureApplication();
    DataFolderTest::SetUp();
    previousColours_ = SetOptionColourChooser([](QWidget*, const QColor&) { return QColor(0x12, 0x34, 0x56); });
    Fresh();
  }

 public:
  // Default settings, stored; no accounts, no data files.
  void Fresh() {
    // The open dialog is destroyed before the folder, the store and the globals it shows are wiped
    // and rebuilt.
    dialog.reset();
    QDir(QString::fromStdString(folder.path())).removeRecursively();
    Reset();
    // Emptying the store and building Settings for the program folder gives the defaults that
    // every case compares against, such as a patrol interval of 120 for bar 0.
    RegistryStore::For(RootKey::CurrentUser).Clear();
    settings() = Settings(program);
    MailAccounts() = TIPlist4();
    MailList() = TMaillist();
    // The later checks call OptionsReadWrite(0) to reload what is stored; here 0 and then 1 both
    // run on the fresh defaults.
    OptionsReadWrite(0);
    OptionsReadWrite(1);
  }

 protected:
  void TearDown() override {
    dialog.reset();
    SetOptionColourChooser(std::move(previousColours_));
    // Turning autostart off here means a test that enabled it leaves no entry behind, even when it
    // fails halfway.
    platform::SetAutostart(false, "");
    DataFolderTest::TearDown();
  }

 public:
  // Assigning to the unique_ptr destroys any earlier dialog first. Showing the dialog makes
  // isVisible and isEnabled answer as they would for a user.
  TOptionSet& Open(int bar = 0) {
    dialog = std::make_unique<TOptionSet>(bar, OptionSetContext{});
    dialog->show();
    return *dialog;
  }
  // close() takes the same path as the window's close box. The expectation fails the test if the
  // dialog stayed open. It is harmless when no dialog exists or the dialog is already closed.
  void Close() {
    if (dialog) dialog->close();
    EXPECT_FALSE(dialog && dialog->isVisible()) << "the dialog stayed open";
    dialog.reset();
  }
  // The whole text of the settings file, or "(no file)" when it cannot be read, so before and
  // after comparisons also cover a file that is missing.
  static std::string SettingsFile() {
    return platform::ReadWholeFile(RegistryStore::DefaultFilePath()).value_or("(no file)");
  }
  template <typename T>
  T* Find(const char* name) {
    return Child<T>(dialog.get(), name);
  }
  // Writes one account with server pop.example.jp straight into the accounts file, without the
  // dialog, as the starting point for the case that discards account edits.
  void SaveOneAccount() {
    MailAccount a{};
    MailAccounts().InitAccount(0);
    a = MailAccounts().Item(0);
    SetFieldText(a.Server, "pop.example.jp");
    MailAccounts().Append(a);
    ASSERT_TRUE(SaveAccountsFile(data));
  }

  std::unique_ptr<TOptionSet> dialog;

 private:
  OptionColourChooser previousColours_;
};

// Each case gets fresh state. Its act drives the dialog and must leave it closed itself. Its check
// then runs after the dialog is destroyed, with the settings file text taken just before act.
TEST_F(OptionsDialog, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(OptionsDialog&)> act;
    std::function<void(OptionsDialog&, const std::string& fileBefore)> check;
  };
  const Case cases[] = {
      {"Cancel leaves the settings file and the program as before",
       [](OptionsDialog& t) {
         TOptionSet& d = t.Open();
         t.Find<QLineEdit>("HeadLineNewsInterval")->setText("30");
         t.Find<QCheckBox>("ProxyCheckGo")->setChecked(true);
         t.Find<QLineEdit>("MailInterval")->setText("7");
         // The three edits make the dialog dirty, which enables Apply; Cancel must then drop all
         // three, from the file and from the live settings.
         EXPECT_TRUE(d.ApplyEnabled());
         d.Cancel();
       },
       [](OptionsDialog&, const std::string& before) {
         EXPECT_EQ(SettingsFile(), before);
         // The HeadLineNewsInterval control edits bars()[0].PatrolInterval, whose default is 120.
         EXPECT_EQ(bars()[0].PatrolInterval, 120);
         EXPECT_FALSE(settings().ProxyCheckGo);
         EXPECT_EQ(settings().MailInterval, Settings().MailInterval);
       }},
      {"Apply then Cancel keeps what was applied",
       [](OptionsDialog& t) {
         TOptionSet& d = t.Open();
         t.Find<QLineEdit>("HeadLineNewsInterval")->setText("30");
         // Apply stores 30 and clears the dirty state. The 40 typed afterwards is what Cancel must
         // throw away.
         d.Apply();
         EXPECT_FALSE(d.ApplyEnabled());
         t.Find<QLineEdit>("HeadLineNewsInterval")->setText("40");
         d.Cancel();
       },
       [](OptionsDialog&, const std::string&) {
         EXPECT_EQ(bars()[0].PatrolInterval, 30);
         // Reloading from the store shows that 30 was written, not only held in memory.
         OptionsReadWrite(0);
         EXPECT_EQ(bars()[0].PatrolInterval, 30);
       }},
      {"intervals 0, 321 and words are refused and shown again; 320 is taken",
       [](OptionsDialog& t) {
         TOptionSet& d = t.Open();
         QLineEdit* interval = t.Find<QLineEdit>("HeadLineNewsInterval");
         // The four texts are below the range, above it, not a number, and empty. Each makes
         // DataSet fail without touching the setting, and the field is put back to the current 120
         // before the next one is tried.
         for (const char* refused : {"0", "321", "abc", ""}) {
           interval->setText(refused);
           EXPECT_FALSE(d.DataSet()) << refused;
           EXPECT_EQ(bars()[0].PatrolInterval, 120) << refused;
           EXPECT_EQ(interval->text(), "120") << refused;
         }
         interval->setText("320");
         // Ok with 320 must store the value and close the dialog; the loop checks the closing.
         d.Ok();
       },
       [](OptionsDialog&, const std::string&) { EXPECT_EQ(bars()[0].PatrolInterval, 320); }},
      {"the proxy unchecks and locks clock synchronisation",
       [](OptionsDialog& t) {
         TOptionSet& d = t.Open();
         QCheckBox* clock = t.Find<QCheckBox>("NtpServerCheck");
         // With no proxy, checking the clock enables its server field. Checking the proxy
         // afterwards must both clear and lock the clock box.
         clock->setChecked(true);
         EXPECT_TRUE(t.Find<QLineEdit>("NtpServerName")->isEnabled());
         t.Find<QCheckBox>("ProxyCheckGo")->setChecked(true);
         EXPECT_FALSE(clock->isChecked());
         EXPECT_FALSE(clock->isEnabled());
         EXPECT_TRUE(t.Find<QLineEdit>("Proxyaddress")->isEnabled());
         d.Ok();
       },
       [](OptionsDialog&, const std::string&) {
         EXPECT_TRUE(settings().ProxyCheckGo);
         EXPECT_FALSE(settings().NtpServerCheck);
       }},
      {"\"ロボット\" stores 4",
       [](OptionsDialog& t) {
         TOptionSet& d = t.Open();
         t.Find<QRadioButton>("VoiceCharactorType_4")->click();
         // The reload after Ok shows the value 4 was written to the store.
         d.Ok();
       },
       [](OptionsDialog&, const std::string&) {
         EXPECT_EQ(settings().VoiceCharactorType, 4);
         OptionsReadWrite(0);
         EXPECT_EQ(settings().VoiceCharactorType, 4);
       }},
      {"closing after editing only accounts discards the account edits",
       [](OptionsDialog& t) {
         t.SaveOneAccount();
         t.Open();
         t.Find<QCheckBox>("MailCheckGo")->setChecked(true);
         // A second account is added to the list, so it shows 2. Then the first account's server
         // is edited, and editingFinished is sent as if focus had left the field.
         t.Find<QPushButton>("AccountNew")->click();
         t.Find<QLineEdit>("AccountServer")->setText("second.example.jp");
         t.Find<QPushButton>("AccountAdd")->click();
         EXPECT_EQ(t.Find<QListWidget>("AccountList")->count(), 2);
         t.Find<QListWidget>("AccountList")->setCurrentRow(0);
         t.Find<QLineEdit>("AccountServer")->setText("changed.example.jp");
         emit t.Find<QLineEdit>("AccountServer")->editingFinished();
         t.Close();  // the window's close box
       },
       [](OptionsDialog& t, const std::string& before) {
         // Both the account in memory and the file reloaded from the data folder still hold only
         // the one account saved before, and the settings file is untouched.
         ASSERT_EQ(MailAccounts().Count, 1);
         EXPECT_EQ(FieldText(MailAccounts().Item(0).Server), "pop.example.jp");
         EXPECT_EQ(SettingsFile(), before);
         MailAccounts() = TIPlist4();
         LoadAccountsAtStart(t.data);
         EXPECT_EQ(MailAccounts().Count, 1);
       }},
      {"a settings file changed by hand meanwhile is written whole by Apply",
       [](OptionsDialog& t) {
         TOptionSet& d = t.Open();
         const std::string path = RegistryStore::DefaultFilePath();
         const std::string text = SettingsFile();
         // While the dialog is open, the file is replaced by its first half plus an unclosed
         // section header. Apply must then write the whole store again and not patch the broken
         // text.
         ASSERT_TRUE(platform::WriteFileAtomically(path, text.substr(0, text.size() / 2) + "\n[garbage"));
         t.Find<QLineEdit>("HeadLineNewsInterval")->setText("45");
         d.Apply();
         d.Cancel();
       },
       [](OptionsDialog&, const std::string&) {
         const std::optional<RegistryStore> stored = RegistryStore::Parse(SettingsFile(), RootKey::CurrentUser);
         // Parse gives nothing for text it cannot read; the message prints the file so the damage
         // can be seen.
         ASSERT_TRUE(stored.has_value()) << SettingsFile();
         const platform::RegValue* interval =
             stored->Find(kOptionsKey, "HeadLineNewsInterval");
         ASSERT_NE(interval, nullptr);
         EXPECT_EQ(interval->dword, 45u);
       }},
      {"accounts added with Apply are kept in the file",
       [](OptionsDialog& t) {
         TOptionSet& d = t.Open();
         // Mail checking is switched on before the account fields are filled in, the same order
         // the tree test uses to enable the mail controls.
         t.Find<QCheckBox>("MailCheckGo")->setChecked(true);
         t.Find<QLineEdit>("AccountServer")->setText("mail.example.jp");
         t.Find<QLineEdit>("AccountUser")->setText("tarvo");
         t.Find<QLineEdit>("AccountPassword")->setText("secret");
         t.Find<QPushButton>("AccountAdd")->click();
         d.Apply();
         t.Close();
       },
       [](OptionsDialog& t, const std::string&) {
         MailAccounts() = TIPlist4();
         LoadAccountsAtStart(t.data);
         ASSERT_EQ(MailAccounts().Count, 1);
         EXPECT_EQ(FieldText(MailAccounts().Item(0).UserName), "tarvo");
         // Passing the stored password through ScramblePassword gives back the text that was
         // typed.
         EXPECT_EQ(ScramblePassword(FieldText(MailAccounts().Item(0).Password)), "secret");
       }},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels every failure inside the round with the case's name.
    SCOPED_TRACE(c.name);
    // Fresh runs before the file is read for before, so each case starts from the stored defaults
    // and never from an earlier case's leftovers.
    Fresh();
    const std::string before = SettingsFile();
    c.act(*this);
    EXPECT_FALSE(dialog && dialog->isVisible()) << "the dialog stayed open";
    // Close also destroys a dialog that act already closed, so check sees only the stored and
    // global state.
    Close();
    c.check(*this, before);
  }
}

// Every control named after a value of the options key: a new value put in
// it reaches that setting on Apply, is stored, and shows again in a new dialog.
TEST_F(OptionsDialog, EachControlCarriesItsSettingThereAndBack) {
  // A single dialog is opened here. Each round ends with a new dialog over the stored settings, so
  // changes pile up from one setting to the next.
  Open();
  int carried = 0;
  std::vector<std::string> names;
  // The names are copied out of the table before the loop, because each round reloads the settings
  // and reopens the dialog.
  for (const SettingRef& ref : OptionTable(settings(), bars())) names.emplace_back(ref.name);
  for (const std::string& name : names) {
    QWidget* control = dialog->findChild<QWidget*>(QString::fromStdString(name));
    // A setting without a control of that name is skipped and not counted.
    if (!control) continue;
    SCOPED_TRACE(name);
    // The new value, as the control shows it once the dialog's rules have run.
    std::function<QString()> shown;
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
      // Clock synchronisation is locked while a proxy is used.
      if (name == "NtpServerCheck") Find<QCheckBox>("ProxyCheckGo")->setChecked(false);
      box->click();
      shown = [box] { return QString::number(box->isChecked()); };
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      // A line edit with a minimum property is numeric. It gets lo+1, or hi when it already shows
      // lo+1 or lo+1 is above hi. Example: lo 1, hi 320, showing 120 gives 2; showing 2 gives 320.
      if (edit->property("minimum").isValid()) {
        const int lo = edit->property("minimum").toInt(), hi = edit->property("maximum").toInt();
        const int now = edit->text().toInt();
        edit->setText(QString::number(now != lo + 1 && lo + 1 <= hi ? lo + 1 : hi));
      } else {
        // Appending "x" always makes a free text field differ from its current text.
        edit->setText(edit->text() + "x");
      }
      shown = [edit] { return edit->text(); };
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // The index moves to the next item and wraps to 0 after the last one.
      combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
      shown = [combo] { return combo->currentText(); };
    } else if (auto* slider = qobject_cast<QSlider*>(control)) {
      // The slider jumps to the other end: from its minimum to its maximum, otherwise to its
      // minimum.
      slider->setValue(slider->value() == slider->minimum() ? slider->maximum() : slider->minimum());
      shown = [slider] { return QString::number(slider->value()); };
    } else if (auto* swatch = qobject_cast<QLabel*>(control)) {
      // A label named after a setting is a colour swatch. Its Browse button runs the chooser
      // stubbed in SetUp, and the colour is read back from the colourValue property.
      Child<QPushButton>(dialog.get(), (name + "Browse").c_str())->click();
      shown = [swatch] { return swatch->property("colourValue").toString(); };
    } else {
      // A row of radio buttons: the next one.
      auto radios = control->findChildren<QRadioButton*>();
      ASSERT_FALSE(radios.isEmpty());
      // The index of the checked radio button, or 0 when none is checked. The click moves to the
      // next button and wraps round.
      int checked = 0;
      for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked()) checked = i;
      radios[(checked + 1) % radios.size()]->click();
      shown = [radios] {
        for (int i = 0; i < radios.size(); ++i)
          if (radios[i]->isChecked()) return QString::number(i);
        return QString("-");
      };
    }
    // The value is taken before Apply, so the expectation after Apply catches the dialog refusing
    // or normalising it.
    const QString wanted = shown();
    const std::string fileBefore = SettingsFile();
    dialog->Apply();
    EXPECT_EQ(shown(), wanted) << "the dialog refused or changed the new value";
    EXPECT_NE(SettingsFile(), fileBefore) << "nothing new was stored";
    // A new dialog over the stored settings shows it again.
    Close();
    OptionsReadWrite(0);
    Open();
    control = dialog->findChild<QWidget*>(QString::fromStdString(name));
    ASSERT_NE(control, nullptr);
    if (auto* box = qobject_cast<QCheckBox*>(control)) shown = [box] { return QString::number(box->isChecked()); };
    else if (auto* edit = qobject_cast<QLineEdit*>(control)) shown = [edit] { return edit->text(); };
    else if (auto* combo = qobject_cast<QComboBox*>(control)) shown = [combo] { return combo->currentText(); };
    else if (auto* slider = qobject_cast<QSlider*>(control)) shown = [slider] { return QString::number(slider->value()); };
    else if (auto* swatch = qobject_cast<QLabel*>(control))
      shown = [swatch] { return swatch->property("colourValue").toString(); };
    else {
      auto radios = control->findChildren<QRadioButton*>();
      shown = [radios] {
        for (int i = 0; i < radios.size(); ++i)
          if (radios[i]->isChecked()) return QString::number(i);
        return QString("-");
      };
    }
    EXPECT_EQ(shown(), wanted);
    ++carried;
  }
  // The pages name their controls after the stored values; a rename would
  // silently drop controls from this test.
  EXPECT_GE(carried, 100);
}

TEST_F(OptionsDialog, TreeDependenciesAndSpeechFiles) {
  // The tree opens on page 0. ShowPage(10) must also select the tree item of that page, and
  // choosing top-level item 1, a group node, shows page 0 again.
  TOptionSet& d = Open();
  // The tree opens expanded on "全般"; a group node shows page 0.
  EXPECT_EQ(d.CurrentPage(), 0);
  EXPECT_EQ(d.Tree()->currentItem()->text(0), QString::fromUtf8("全般"));
  d.ShowPage(10);
  EXPECT_EQ(d.Tree()->currentItem()->text(0), QString::fromUtf8("ウィンドウの配置"));
  d.Tree()->setCurrentItem(d.Tree()->topLevelItem(1));
  EXPECT_EQ(d.CurrentPage(), 0);

  // Mail controls follow "定期ﾒｰﾙﾁｪｯｸ"; the body length needs the first-line switch too.
  QCheckBox* mail = Find<QCheckBox>("MailCheckGo");
  // Unchecking mail disables both the interval and the account list. The body length field needs
  // both mail checking and MailDataDisp.
  mail->setChecked(false);
  EXPECT_FALSE(Find<QLineEdit>("MailInterval")->isEnabled());
  EXPECT_FALSE(Find<QListWidget>("AccountList")->isEnabled());
  mail->setChecked(true);
  Find<QCheckBox>("MailDataDisp")->setChecked(false);
  EXPECT_TRUE(Find<QLineEdit>("MailInterval")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("MailDataLen")->isEnabled());
  Find<QCheckBox>("MailDataDisp")->setChecked(true);
  EXPECT_TRUE(Find<QLineEdit>("MailDataLen")->isEnabled());
  // Dial-up switches and the dodging slider.
  Find<QCheckBox>("DialUpConnect")->setChecked(false);
  EXPECT_FALSE(Find<QCheckBox>("AutoDialOpen")->isEnabled());
  Find<QCheckBox>("NewsMonitorAutoMove")->setChecked(false);
  EXPECT_FALSE(Find<QSlider>("AutoMoveLimit")->isEnabled());

  // The back-end boxes exclude each other, relabel the file field, and a
  // speech program is taken only when the file is there.
  QCheckBox* softalk = Find<QCheckBox>("VoiceSoftalk");
  QCheckBox* bouyomi = Find<QCheckBox>("VoiceBouyomi");
  softalk->setChecked(true);
  EXPECT_FALSE(bouyomi->isChecked());
  bool relabelled = false;
  for (QLabel* label : dialog->findChildren<QLabel*>())
    relabelled = relabelled || label->text() == QString::fromUtf8("Softalk(softalk.exeを指定)");
  EXPECT_TRUE(relabelled);
  // A path that does not exist makes DataSet fail and leaves the stored location as it was. Once a
  // file is written at the path, the same field is accepted and stored.
  const std::string before = settings().VoiceSoftalkLocation;
  Find<QLineEdit>("VoiceFile")->setText(QString::fromStdString(program + "/missing/softalk"));
  EXPECT_FALSE(d.DataSet());
  EXPECT_EQ(settings().VoiceSoftalkLocation, before);
  const std::string real = program + "/softalk";
  ASSERT_TRUE(platform::WriteFileAtomically(real, "#!/bin/sh\n"));
  Find<QLineEdit>("VoiceFile")->setText(QString::fromStdString(real));
  EXPECT_TRUE(d.DataSet());
  EXPECT_EQ(settings().VoiceSoftalkLocation, real);
  // Switching to the other back end clears the first one and fills the file field with that back
  // end's own stored location.
  bouyomi->setChecked(true);
  EXPECT_FALSE(softalk->isChecked());
  EXPECT_EQ(Find<QLineEdit>("VoiceFile")->text().toStdString(), settings().VoiceBouyomiLocation);
}

// Apply with the box checked must create the autostart entry file, and Apply with it unchecked
// must remove the entry; TearDown disables autostart as well.
TEST_F(OptionsDialog, StartingWithTheSessionWritesAndRemovesTheAutostartEntry) {
  TOptionSet& d = Open();
  QCheckBox* autostart = Find<QCheckBox>("Autostart");
  EXPECT_FALSE(autostart->isChecked());
  autostart->setChecked(true);
  d.Apply();
  EXPECT_TRUE(platform::AutostartEnabled());
  EXPECT_TRUE(platform::FileExists(platform::AutostartEntryPath()));
  autostart->setChecked(false);
  d.Apply();
  EXPECT_FALSE(platform::AutostartEnabled());
}

}  // namespace
}  // namespace lumetra
