// The entry points of the bar's menu and of the main window: the editor
// opened by message 1425, the export window, the import through its file
// dialog, and files dropped on a bar.
#include "dialogs/definition_menu_ui.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <future>

#include "app/main_window.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "dialogs/editor_fixture.h"
#include "dialogs/news_edit_form_ui.h"
#include "dialogs/news_export_form_ui.h"
#include "dialogs/window_support.h"
#include "platform/handoff_channel.h"
#include "platform/registry.h"
#include "platform/runtime_folder.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using test::Child;
using test::SelectRows;
using test::Type;

// Runs `step` on the editor once it is up and modal.
void WhenEditorShows(std::function<void(TNewsEditForm&)> step) {
  auto attempt = std::make_shared<std::function<void(int)>>();
  *attempt = [step, attempt](int triesLeft) {
    auto* form = qobject_cast<TNewsEditForm*>(QApplication::activeModalWidget());
    if (!form && triesLeft > 0) {
      QTimer::singleShot(10, [attempt, triesLeft] { (*attempt)(triesLeft - 1); });
      return;
    }
    if (!form) {
      ADD_FAILURE() << "the editor did not open";
      return;
    }
    step(*form);
    if (form->isVisible()) form->reject();  // never leave a test hanging in the dialog
  };
  QTimer::singleShot(0, [attempt] { (*attempt)(300); });
}

class MenuActions : public test::EditorTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    EditorTest::SetUp();
    MakeList();
    previousChooser = SetFileChooser([this](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
      requests.push_back(r);
      if (chosen.empty()) return std::nullopt;
      return chosen;
    });
  }
  void TearDown() override {
    SetFileChooser(std::move(previousChooser));
    EditorTest::TearDown();
  }

  std::string chosen;
  std::vector<FileDialogRequest> requests;
  FileChooser previousChooser;
};

// The selection is made as 9, 3, 5, but the three copies are kept in list order (3, 5, 9), because
// the reimported definitions come back at rows 7, 8 and 9 in that order.
TEST_F(MenuActions, ExportOfSelectedRowsAndImportGiveTheSameDefinitions) {
  TIPlist5& list = NewsList();
  list.Item(3).MinChars = 7;
  list.Item(5).Encoding = 2;
  SetFieldText(list.Item(9).MainUrl, "http://main.example/");
  // Every item's LastModified is zeroed before the copies are taken, so the copies and the
  // reimported definitions start from the same stored time.
  for (int i = 0; i < list.Count; ++i) list.Item(i).LastModified = 0;
  const NewsDefinition originals[] = {list.Item(3), list.Item(5), list.Item(9)};

  TNewsExportForm* window = OpenExportWindow(0);
  // A second call while the window is still up hands back the same window instead of making
  // another.
  EXPECT_EQ(OpenExportWindow(0), window);  // one at a time
  EXPECT_EQ(window->windowTitle(), QStringLiteral(u"ニュースのエクスポート"));
  ASSERT_EQ(window->List()->topLevelItemCount(), 10);
  EXPECT_EQ(window->List()->topLevelItem(5)->text(0), QStringLiteral(u"－↓   Site 5"));
  EXPECT_EQ(window->List()->topLevelItem(2)->text(1), QStringLiteral(u"スポンサー"));
  EXPECT_FALSE(window->OkClick());  // nothing selected: no file is asked for
  EXPECT_TRUE(requests.empty());

  chosen = data + "/shared.NUD";
  // Rows are given out of order on purpose; the written file holds them in list order, as the
  // comparison further down relies on.
  SelectRows(window->List(), {9, 3, 5});
  EXPECT_TRUE(window->OkClick());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].defaultSuffix, QStringLiteral("NUD"));
  EXPECT_EQ(requests[0].folder.toStdString(), data);
  EXPECT_TRUE(requests[0].filter.contains(QStringLiteral(u"ヘッドラインニュースＵＲＬデータ")));
  EXPECT_TRUE(requests[0].filter.contains(QStringLiteral("*.NUD")));
  // The file is 8 bytes plus 736 per written definition, so three definitions give 8 + 3 × 736 =
  // 2216 bytes.
  EXPECT_EQ(test::ReadFile(chosen).size(), 8u + 3 * 736);
  EXPECT_EQ(requests[0].caption, QStringLiteral(u"ヘッドラインニュースＵＲＬのエクスポート"));
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(platform::SjisToUtf8(prompts[0].text).find("ニュース定義を 3 件「shared.NUD」に書き出しました"),
            std::string::npos);
  prompts.clear();
  // The QPointer turns null once the window is destroyed; Pump lets the deferred close and
  // deletion run before the check.
  QPointer<TNewsExportForm> closed(window);
  test::Pump();
  EXPECT_TRUE(closed.isNull()) << "the window closes after writing";

  // Deleting from the highest index down keeps the lower indexes valid: removing 9 first leaves 5
  // and 3 where they were.
  for (int index : {9, 5, 3}) list.DeleteDefinition(index);
  ASSERT_EQ(list.Count, 7);
  requests.clear();
  // `chosen` still names shared.NUD, so the stubbed file dialog answers with the file just
  // written.
  EXPECT_TRUE(ImportDefinitionFileInteractive(1));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].save);
  EXPECT_EQ(requests[0].folder.toStdString(), data);
  EXPECT_EQ(requests[0].caption, QStringLiteral(u"ヘッドラインニュースＵＲＬのインポート"));
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(platform::SjisToUtf8(prompts[0].text).find("「shared.NUD」からニュース定義を 3 件取り込みました"),
            std::string::npos);
  ASSERT_EQ(list.Count, 10);
  // The three imported definitions are appended at rows 7 to 9, after the seven that stayed.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameDefinition(list.Item(7 + i), originals[i])) << i;
  EXPECT_EQ(bars()[1].Definition, 9);  // the importing bar shows the last one
  chosen.clear();
  // With `chosen` empty the chooser answers nullopt, which the import treats as a cancelled dialog
  // and returns false.
  EXPECT_FALSE(ImportDefinitionFileInteractive(1));  // cancelled
}

TEST_F(MenuActions, DroppedFilesGoToBothImports) {
  TIPlist5& list = NewsList();
  // Definition 1 is written out first and only then renamed, so importing the file must visibly
  // put the old title back.
  ASSERT_TRUE(ExportDefinitions(data + "/drop.nud", {1}));
  SetFieldText(list.Item(1).Title, "Renamed");
  ColourList().BuildPresetColourSets();
  // A separate colour list with one set is the source of skin.NCD, so the bars' own list gains
  // exactly one set on import.
  TIPlist6 source;
  source.NewColourSet(0);
  SetFieldText(source.Item(0).Name, SJ("持ち込み"));
  source.Count = 1;
  ASSERT_TRUE(source.ExportColourSets(data + "/skin.NCD", {0}));
  test::WriteFile(data + "/notes.txt", "nothing to import");

  std::vector<std::tuple<uint32_t, platform::WParam, platform::LParam>> got;
  // The port records every message sent to it and answers 0; installing its handle makes it stand
  // in for the main window while the files are handled.
  platform::MessagePort main([&](uint32_t msg, platform::WParam w, platform::LParam l) -> platform::LResult {
    got.emplace_back(msg, w, l);
    return 0;
  });
  InstallMainWindowCalls({main.Handle(), {}, {}, {}});
  const int colourCount = ColourList().Count;
  HandleDroppedFiles(2, {data + "/drop.nud", data + "/skin.NCD", data + "/notes.txt"});
  test::Pump();
  // The empty set of calls is installed before the checks, so no later message reaches the local
  // port.
  InstallMainWindowCalls({});
  EXPECT_EQ(FieldText(list.Item(1).Title), "Site 1");  // same address: replaced by the file's
  EXPECT_EQ(ColourList().Count, colourCount + 1);
  // The new colour set is appended at index colourCount, and bar 2, which received the drop, is
  // switched to it.
  EXPECT_EQ(bars()[2].ColourSet, colourCount);
  using Message = std::tuple<uint32_t, platform::WParam, platform::LParam>;
  // Exactly one message is expected: open bar 2 with the appended colour set's index as its
  // parameter.
  EXPECT_EQ(got, (std::vector<Message>{{to_main::kOpenBar, 2, colourCount}}));
  // One box tells what each file gave, or why it was refused.
  ASSERT_EQ(prompts.size(), 1u);
  const std::string told = platform::SjisToUtf8(prompts[0].text);
  for (const char* part : {"「drop.nud」からニュース定義を 1 件取り込みました", "「skin.NCD」から色設定を 1 件取り込みました",
                           "「notes.txt」はニュース定義ファイル（.NUD、.NU2）でも色設定ファイル（.NCD、.NC2）でもない"})
    EXPECT_NE(told.find(part), std::string::npos) << part << "\n" << told;
  // One refused file among the three is enough to make the shared box a warning.
  EXPECT_EQ(prompts[0].icon, platform::PromptIcon::Warning);
}

TEST_F(MenuActions, TheEditorOpensOnlyWhenItCan) {
  int opened = 0;
  auto count = [&opened](TNewsEditForm&) { ++opened; };
  // Each of the three blocks sets one refusing condition (a walk in progress, the editor already
  // open, an empty list) and then undoes it.
  walking = true;
  EXPECT_FALSE(OpenDefinitionEditor(0));
  walking = false;
  definitionEditor().EditorOpen = true;
  EXPECT_FALSE(OpenDefinitionEditor(0));
  definitionEditor().EditorOpen = false;
  // The list is copied whole so it can be put back after Count is forced to zero.
  TIPlist5 list = NewsList();
  NewsList().Count = 0;
  EXPECT_FALSE(OpenDefinitionEditor(0));
  NewsList() = list;
  EXPECT_EQ(opened, 0);

  // Only bar 4 exists and it shows definition 5, so the editor should open with row 5 preselected.
  existing = {4};
  bars()[4].Definition = 5;
  WhenEditorShows([&](TNewsEditForm& form) {
    count(form);
    EXPECT_EQ(form.SelectedRows(), std::vector<int>{5});
    EXPECT_TRUE(definitionEditor().EditorOpen);
  });
  // Because the step in WhenEditorShows rejects the dialog, the call reports no change.
  EXPECT_FALSE(OpenDefinitionEditor(4));  // cancelled: no change
  EXPECT_EQ(opened, 1);
  // Opening the editor made bar 4 the current bar once.
  EXPECT_EQ(madeCurrent, std::vector<int>{4});
  EXPECT_FALSE(definitionEditor().EditorOpen);
}

// ---- Message 1425, through the main window ----------------------------------

class EditorMessage : public MenuActions {
 protected:
  void SetUp() override {
    MenuActions::SetUp();
    // The registry is emptied so each start of the main window reads the same settings.
    platform::RegistryStore::For(platform::RootKey::CurrentUser).Clear();
    // The main window loads the list at its start.
    ASSERT_TRUE(NewsList().SaveDefinitions(DefinitionsFile()));
    // The main window starts from the data folder and loads the definitions saved just above.
    window = std::make_unique<TChirpels>(TChirpels::StartOptions{data, {}});
    ASSERT_EQ(NewsList().Count, 10);
  }
  void TearDown() override {
    window.reset();
    MenuActions::TearDown();
  }
  // The message is delivered straight to the window procedure, with the definition index as its
  // wParam.
  platform::LResult Send(platform::WParam index) { return window->WndProc(to_main::kEditDefinition, index, 0); }

  std::unique_ptr<TChirpels> window;
};

TEST_F(EditorMessage, AValidIndexIsPreselectedAndAChangeAnswersOne) {
  existing = {1, 3};
  // An index after the held board definitions names the same definition.
  WhenEditorShows([](TNewsEditForm& form) {
    // With bars 1 and 3 existing, message index 9 lands on row 7, whose title is "Site 9".
    EXPECT_EQ(form.SelectedRows(), std::vector<int>{7});
    EXPECT_EQ(Child<QLineEdit>(&form, "Title")->text(), QStringLiteral("Site 9"));
  });
  EXPECT_EQ(Send(9), 0);  // cancelled
  EXPECT_EQ(madeCurrent, std::vector<int>{1});  // the first bar that exists

  WhenEditorShows([](TNewsEditForm& form) {
    EXPECT_EQ(form.SelectedRows(), std::vector<int>{5});
    Type(Child<QLineEdit>(&form, "Title"), "Edited elsewhere");
    Child<QPushButton>(&form, "Ok")->click();
  });
  // An accepted edit makes the message answer 1, and the typed title reaches the list.
  EXPECT_EQ(Send(5), 1);
  EXPECT_EQ(FieldText(NewsList().Item(5).Title), "Edited elsewhere");
  // After the editor closes, PreselectIndex returns to -1.
  EXPECT_EQ(definitionEditor().PreselectIndex, -1);
  // With ten definitions, index 10 is out of range.
  EXPECT_EQ(Send(10), 0);  // no such definition: nothing opens
}

TEST_F(EditorMessage, AnotherProgramGetsTheAnswerWhenTheEditorCloses) {
  WhenEditorShows([](TNewsEditForm& form) {
    EXPECT_EQ(form.SelectedRows(), std::vector<int>{2});
    Child<QCheckBox>(&form, "Patrol")->click();
    Child<QPushButton>(&form, "Ok")->click();
  });
  // The sending call blocks until the window answers, so it runs on another thread while this one
  // pumps events below.
  auto answer = std::async(std::launch::async, [h = window->Handle()] {
    return platform::SendToRunningCopy(platform::RuntimeFolder(), h, to_main::kEditDefinition, 2, 0, {});
  });
  // The pumping is what lets the window receive the message and run its modal editor; without it
  // the wait would never end.
  while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents();
  EXPECT_EQ(answer.get(), std::optional<platform::LResult>(1));
  // One click on Patrol before OK leaves the stored value at 0.
  EXPECT_EQ(NewsList().Item(2).Patrol, 0);
}

}  // namespace
}  // namespace lumetra
