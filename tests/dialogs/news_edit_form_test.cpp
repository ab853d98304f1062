// The editor window offscreen: every control writes into the selected
// records at once, OK keeps and saves, Cancel returns to the opening.
#include "dialogs/news_edit_form_ui.h"

#include <gtest/gtest.h>

#include "core/main_window_calls.h"
#include "core/messages.h"
#include "dialogs/editor_fixture.h"
#include "dialogs/window_support.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra {
namespace {

using test::Child;
using test::SelectRows;
using test::Type;

// Each test opens the editor over the list that MakeList builds. Prompts are caught by a handler
// that records their text, converted from Shift_JIS, and answers with `answer`.
class EditorWindow : public test::EditorTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    EditorTest::SetUp();
    MakeList();
    existing = {0};
    // The handler replaced here is kept in previousPrompt so TearDown can put it back.
    previousPrompt = platform::SetPromptHandler([this](const platform::PromptRequest& r) {
      prompts.push_back(QString::fromStdString(platform::SjisToUtf8(r.text)));
      return answer;
    });
  }
  void TearDown() override {
    // The form is destroyed before the old prompt handler returns and before the base tear-down,
    // so anything it asks while closing is still recorded here.
    form.reset();
    platform::SetPromptHandler(std::move(previousPrompt));
    EditorTest::TearDown();
  }
  TNewsEditForm& Open(int bar = 0) {
    form = std::make_unique<TNewsEditForm>(bar);
    form->show();
    // Active as a window the user works in is: refusals hold the focus only there.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), 2000));
    // The list, like every control reached through C, is found by its object name once the window
    // is up.
    list = Child<QTreeWidget>(form.get(), "List");
    return *form;
  }
  template <typename T>
  T* C(const char* name) {
    return Child<T>(form.get(), name);
  }
  QString RowText(int row, int column = 0) { return list->topLevelItem(row)->text(column); }
  // Returns a reference into NewsList, so tests can change a record before Open and read what the
  // window wrote.
  NewsDefinition& At(int i) { return NewsList().Item(i); }

  // Whether a field shows the mark of refused input.
  static bool MarkedRed(QLineEdit* edit) {
    // Judges the Base colour of the field's palette. A pink such as 255, 200, 200 passes (red over
    // 200, green under 230, 55 apart), while white 255, 255, 255 fails on green.
    const QColor base = edit->palette().color(QPalette::Base);
    return base.red() > 200 && base.green() < 230 && base.red() - base.green() > 30;
  }

  std::unique_ptr<TNewsEditForm> form;
  QTreeWidget* list = nullptr;
  platform::PromptHandler previousPrompt;
  std::vector<QString> prompts;
  // Every prompt is answered Yes unless a test sets No first.
  platform::PromptAnswer answer = platform::PromptAnswer::Yes;
};

TEST_F(EditorWindow, OpensOnTheBarsDefinitionWithTheRowsOfTheList) {
  // Opening on bar 0 selects row 3 and fills the fields from it; the editor flag in
  // definitionEditor is set only while the window is open.
  Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral(u"取得ニュースのカスタマイズ"));
  ASSERT_EQ(list->topLevelItemCount(), 8);  // the two generated board definitions are held back
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{3});
  EXPECT_EQ(RowText(3), QStringLiteral(u"No.3  ■↓   Site 3"));
  EXPECT_EQ(RowText(2, 1), QStringLiteral(u"スポンサー"));
  EXPECT_EQ(RowText(7, 2), QStringLiteral("http://site9.example/"));
  EXPECT_EQ(C<QLineEdit>("Url")->text(), QStringLiteral("http://site3.example/"));
  EXPECT_EQ(At(3).LastModified, 0);  // the row shown is fetched as new next time
  EXPECT_TRUE(definitionEditor().EditorOpen);
  form->reject();
  EXPECT_FALSE(definitionEditor().EditorOpen);
}

TEST_F(EditorWindow, EditingAFieldWritesTheSelectedRecordAtOnce) {
  Open();
  // Typing into Title changes the record and its row text at once, with the record holding the
  // Shift_JIS form.
  Type(C<QLineEdit>("Title"), QStringLiteral(u"新しい名前"));
  EXPECT_EQ(FieldText(At(3).Title), SJ("新しい名前"));
  EXPECT_EQ(RowText(3), QStringLiteral(u"No.3  ■↓   新しい名前"));

  C<QComboBox>("Category")->setCurrentIndex(C<QComboBox>("Category")->findText(QStringLiteral(u"スポーツ")));
  // The chosen category is stored as the number 10, and EndTag stores the combo index 8 as it is.
  EXPECT_EQ(At(3).Category, 10);
  EXPECT_EQ(RowText(3, 1), QStringLiteral(u"スポーツ"));
  C<QComboBox>("EndTag")->setCurrentIndex(8);
  EXPECT_EQ(At(3).EndTag, 8);

  // Several rows, a sponsored one among them: "巡回する" reaches them all,
  // "メニューに表示する" leaves the sponsored one as it is.
  SelectRows(list, {1, 2, 3});
  // One click sets Patrol to 0 on all three selected rows.
  C<QCheckBox>("Patrol")->click();
  for (int row : {1, 2, 3}) {
    EXPECT_EQ(At(row).Patrol, 0) << row;
    EXPECT_TRUE(RowText(row).contains(QStringLiteral(u"－   "))) << row;
  }
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{1});  // the selection collapses to the first row
  // The selection is set again because the Patrol click collapsed it to row 1.
  SelectRows(list, {1, 2, 3});
  C<QCheckBox>("ShowInMenu")->click();
  EXPECT_EQ(At(1).ShowInMenu, 0);
  EXPECT_EQ(At(2).ShowInMenu, 1);
  EXPECT_EQ(At(3).ShowInMenu, 0);

  // A field merely passed through with several rows selected copies nothing.
  SelectRows(list, {1, 3});
  auto* url = C<QLineEdit>("Url");
  url->setFocus();
  // Return in Url with rows 1 and 3 selected must not copy row 1's address into row 3.
  QTest::keyClick(url, Qt::Key_Return);
  EXPECT_EQ(FieldText(At(3).Url), "http://site3.example/");
}

TEST_F(EditorWindow, TextIsCutToTheBytesOfItsField) {
  Open();
  QString kanji(150, QChar(0x6F22));  // 漢, two bytes each in Shift_JIS
  Type(C<QLineEdit>("Title"), kanji);
  // 150 two-byte characters are cut to 50, filling the 100 bytes of the Title field; StartMarker
  // holds 80 single-byte characters.
  EXPECT_EQ(C<QLineEdit>("Title")->text(), kanji.left(50));
  EXPECT_EQ(FieldText(At(3).Title).size(), 100u);
  Type(C<QLineEdit>("StartMarker"), QString(100, QChar('x')));
  EXPECT_EQ(FieldText(At(3).StartMarker), std::string(80, 'x'));
}

TEST_F(EditorWindow, NumberFieldsKeepTheSelectionAndIgnoreWhatIsNoNumber) {
  Open();
  SelectRows(list, {0, 1});
  // A trailing blank is accepted and the number goes to both selected rows; unlike a check box,
  // the selection stays whole.
  Type(C<QLineEdit>("GroupId"), "12 ");
  EXPECT_EQ(int{At(0).GroupId}, 12);
  EXPECT_EQ(int{At(1).GroupId}, 12);
  EXPECT_EQ(form->SelectedRows(), (std::vector<int>{0, 1}));
  // "13a" is no number and 300 is above the MinChars range of 0 to 255 given in its tooltip, so
  // both leave the records as they were.
  Type(C<QLineEdit>("GroupId"), "13a");
  Type(C<QLineEdit>("MinChars"), "300");
  EXPECT_EQ(int{At(0).GroupId}, 12);
  EXPECT_EQ(At(0).MinChars, 0);
  Type(C<QLineEdit>("MinChars"), "255");
  EXPECT_EQ(At(0).MinChars, 255);
  EXPECT_EQ(At(1).MinChars, 255);
}

TEST_F(EditorWindow, ARefusedNumberIsToldKeepsTheFocusAndHoldsOk) {
  Open();
  auto* minChars = C<QLineEdit>("MinChars");
  EXPECT_TRUE(minChars->toolTip().contains(QStringLiteral(u"0～255")));
  EXPECT_TRUE(C<QLineEdit>("TableCellsY")->toolTip().contains(QStringLiteral(u"1～99")));
  // A refused value prompts once, keeps the focus in the field and marks it.
  Type(minChars, "300");
  test::Pump();
  EXPECT_EQ(At(3).MinChars, 0);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], QStringLiteral(u"最小取得文字数には 0 から 255 までの整数を入力してください。"));
  EXPECT_EQ(form->focusWidget(), minChars);
  EXPECT_TRUE(MarkedRed(minChars));
  EXPECT_EQ(minChars->text(), QStringLiteral("300"));  // kept to be corrected

  // Leaving for another field is refused again; OK neither closes nor saves.
  C<QLineEdit>("Title")->setFocus();
  // OK while a field is refused leaves the dialog open with result 0 and repeats the same prompt.
  C<QPushButton>("Ok")->click();
  test::Pump();
  EXPECT_EQ(form->focusWidget(), minChars);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->result(), 0);
  EXPECT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts.back(), prompts[0]);

  // A valid value clears the mark, and OK then accepts.
  Type(minChars, "25");
  EXPECT_EQ(At(3).MinChars, 25);
  EXPECT_FALSE(MarkedRed(minChars));
  C<QPushButton>("Ok")->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(EditorWindow, CancelIsNotHeldUpByARefusedField) {
  Open();
  Type(C<QLineEdit>("MinChars"), "999");
  test::Pump();
  ASSERT_EQ(prompts.size(), 1u);
  // Cancel goes through although the field still holds 999, and no second prompt appears.
  QTest::mouseClick(C<QPushButton>("Cancel"), Qt::LeftButton);
  test::Pump();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(EditorWindow, OkWithAnEmptyAddressSelectsTheRowAndMarksTheField) {
  Open();
  C<QPushButton>("New")->click();  // row 8, no address yet
  SelectRows(list, {1});
  const std::string opening = test::ReadFile(DefinitionsFile());
  // OK finds row 8 without an address although row 1 is selected. Nothing is saved, row 8 is
  // selected, and the prompt names its title "News 8".
  C<QPushButton>("Ok")->click();
  test::Pump();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(definitionEditor().EditorOpen);
  EXPECT_FALSE(definitionEditor().DefinitionsChanged);
  EXPECT_EQ(test::ReadFile(DefinitionsFile()), opening);  // nothing saved
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{8});
  auto* url = C<QLineEdit>("Url");
  EXPECT_EQ(form->focusWidget(), url);
  EXPECT_TRUE(MarkedRed(url));
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_TRUE(prompts[0].startsWith(QStringLiteral(u"「News 8」のヘッドラインニュースＵＲＬが空です。")));

  Type(url, "http://new.example/");
  EXPECT_FALSE(MarkedRed(url));
  // Once the address is typed OK saves, and reloading the file shows it in row 8.
  C<QPushButton>("Ok")->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  TIPlist5 saved;
  ASSERT_TRUE(saved.LoadDefinitions(DefinitionsFile()));
  EXPECT_EQ(FieldText(saved.Item(8).Url), "http://new.example/");
}

TEST_F(EditorWindow, DeletingAsksFirstAndNoKeepsTheRows) {
  Open();
  SelectRows(list, {1, 3});
  // With No the two selected rows stay; with Yes both go, so NewsList index 1 moves from Site 1 to
  // Site 2.
  answer = platform::PromptAnswer::No;
  C<QPushButton>("Delete")->click();
  EXPECT_EQ(prompts, std::vector<QString>{QStringLiteral(u"選択した 2 件のニュースを削除しますか？")});
  EXPECT_EQ(list->topLevelItemCount(), 8);
  EXPECT_EQ(Titles(NewsList())[1], "Site 1");
  answer = platform::PromptAnswer::Yes;
  SelectRows(list, {1, 3});
  C<QPushButton>("Delete")->click();
  EXPECT_EQ(list->topLevelItemCount(), 6);
  EXPECT_EQ(Titles(NewsList())[1], "Site 2");
}

TEST_F(EditorWindow, EncodingAndTableBoxesExcludeOneAnother) {
  Open();
  auto* euc = C<QCheckBox>("Euc");
  auto* utf8 = C<QCheckBox>("Utf8");
  // Euc stores 1, and Utf8 stores 3 and unchecks Euc. Clicking the checked box again returns to 0;
  // Jis below stores 2.
  euc->click();
  EXPECT_EQ(At(3).Encoding, 1);
  utf8->click();
  EXPECT_FALSE(euc->isChecked());
  EXPECT_EQ(At(3).Encoding, 3);
  utf8->click();
  EXPECT_EQ(At(3).Encoding, 0);

  // The cell field for horizontal tables is enabled only with HorizontalTable checked;
  // VerticalTable unchecks it and stores TableMode 2.
  auto* cellsX = C<QLineEdit>("TableCellsX");
  EXPECT_FALSE(cellsX->isEnabled());
  C<QCheckBox>("HorizontalTable")->click();
  EXPECT_TRUE(cellsX->isEnabled());
  C<QCheckBox>("VerticalTable")->click();
  EXPECT_FALSE(C<QCheckBox>("HorizontalTable")->isChecked());
  EXPECT_EQ(At(3).TableMode, 2);
  Type(C<QLineEdit>("TableCellsY"), "4");
  EXPECT_EQ(At(3).TableCellsY, 4);

  // A record read as UTF-16 shows no visible box; choosing one replaces it.
  At(5).Encoding = 4;
  SelectRows(list, {5});
  EXPECT_FALSE(euc->isChecked() || utf8->isChecked() || C<QCheckBox>("Jis")->isChecked());
  C<QCheckBox>("Jis")->click();
  EXPECT_EQ(At(5).Encoding, 2);
  C<QCheckBox>("Jis")->click();
  EXPECT_EQ(At(5).Encoding, 0);
}

TEST_F(EditorWindow, ASponsoredDefinitionRefusesDeleteDuplicateAndAddressChange) {
  Open();
  SelectRows(list, {2});
  // Row 2 is sponsored: these address, marker and title fields and the delete and duplicate
  // buttons are disabled for it.
  for (const char* name : {"Url", "MainUrl", "StartMarker", "EndMarker", "Title", "Delete", "Duplicate"})
    EXPECT_FALSE(C<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(C<QCheckBox>("Patrol")->isEnabled());

  // With an ordinary row first, the buttons work, and still pass it by.
  SelectRows(list, {1, 2});
  // With ordinary row 1 first, typed text, ApplyAll and Delete act on row 1 only. Row 2 keeps its
  // address and stays in the list, leaving 7 rows.
  Type(C<QLineEdit>("Url"), "http://changed.example/");
  EXPECT_EQ(FieldText(At(1).Url), "http://changed.example/");
  EXPECT_EQ(FieldText(At(2).Url), "http://site2.example/");
  SelectRows(list, {1, 2});
  C<QPushButton>("ApplyAll")->click();
  EXPECT_EQ(FieldText(At(2).Url), "http://site2.example/");
  SelectRows(list, {1, 2});
  C<QPushButton>("Delete")->click();
  EXPECT_EQ(Titles(NewsList())[1], "Site 2");
  EXPECT_EQ(list->topLevelItemCount(), 7);
}

TEST_F(EditorWindow, APlugInDefinitionKeepsItsAddressAndOffersFurtherAnalysis) {
  Open();
  auto* analysis = C<QCheckBox>("PluginAnalysis");
  // The PluginAnalysis box is hidden until plug-in row 4 is selected, which also disables Url and
  // StartTag but not Title.
  EXPECT_TRUE(analysis->isHidden());
  SelectRows(list, {4});
  EXPECT_FALSE(analysis->isHidden());
  EXPECT_FALSE(C<QLineEdit>("Url")->isEnabled());
  EXPECT_FALSE(C<QComboBox>("StartTag")->isEnabled());
  EXPECT_TRUE(C<QLineEdit>("Title")->isEnabled());
  analysis->click();
  EXPECT_EQ(At(4).PluginAnalysis, 1);
  // Checking it stores 1 and puts "* " before the title in the row text.
  EXPECT_TRUE(RowText(4).contains(QStringLiteral("* Site 4")));
}

TEST_F(EditorWindow, OkSavesAndTheFileReloadsWithTheChange) {
  Open();
  Type(C<QLineEdit>("Title"), QStringLiteral(u"変えた"));
  // OK saves: the change flag is set and the editor flag cleared. The saved file reloads equal to
  // NewsList, and the backup file holds the same bytes.
  C<QPushButton>("Ok")->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_TRUE(definitionEditor().DefinitionsChanged);
  EXPECT_FALSE(definitionEditor().EditorOpen);
  TIPlist5 saved;
  ASSERT_TRUE(saved.LoadDefinitions(DefinitionsFile()));
  EXPECT_EQ(FieldText(saved.Item(3).Title), SJ("変えた"));
  EXPECT_TRUE(SameList(saved, NewsList()));
  EXPECT_EQ(Titles(saved).back(), "Site 8");  // the board definitions are back, at the end
  EXPECT_EQ(test::ReadFile(DefinitionsFile()), test::ReadFile(data + "/" + kDefinitionsBackupFile));
  EXPECT_EQ(shownAgain, std::vector<int>{0});
}

TEST_F(EditorWindow, OkTakesTheFieldBeingTypedIn) {
  Open();
  auto* title = C<QLineEdit>("Title");
  title->setFocus();
  title->selectAll();
  // Text typed into Title but not yet confirmed is still taken by OK.
  QTest::keyClicks(title, "Typed");
  C<QPushButton>("Ok")->click();  // as with Alt+O, the field keeps the focus
  EXPECT_EQ(FieldText(NewsList().Item(3).Title), "Typed");
}

TEST_F(EditorWindow, CancelAfterEditsRestoresTheListExactly) {
  TIPlist5 before = NewsList();
  // Bars 1 and 2 point at NewsList indexes 8 and 9 before opening; Cancel must give these back as
  // well as the list.
  bars()[1].Definition = 8;
  bars()[2].Definition = 9;
  Open();
  C<QPushButton>("New")->click();
  Type(C<QLineEdit>("Url"), "http://added.example/");
  SelectRows(list, {1});
  C<QPushButton>("Duplicate")->click();
  SelectRows(list, {5, 6});
  C<QPushButton>("Up")->click();
  C<QPushButton>("Down")->click();
  C<QPushButton>("Down")->click();
  SelectRows(list, {0});
  C<QPushButton>("Delete")->click();
  Type(C<QLineEdit>("Title"), "Changed");
  C<QCheckBox>("Rss")->click();
  ASSERT_NE(Titles(NewsList()), Titles(before));
  // After new, duplicate, moves, delete and edits, Esc rejects. NewsList, its CurrentIndex 3 and
  // both bar indexes then equal the opening state.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_FALSE(definitionEditor().DefinitionsChanged);
  EXPECT_EQ(Titles(NewsList()), Titles(before));
  EXPECT_TRUE(SameList(NewsList(), before));
  EXPECT_EQ(NewsList().CurrentIndex, 3);
  EXPECT_EQ(bars()[1].Definition, 8);
  EXPECT_EQ(bars()[2].Definition, 9);
}

TEST_F(EditorWindow, DeleteAndMoveKeepTheCurrentIndexesOfTheBars) {
  bars()[1].Definition = 5;  // Site 5
  bars()[2].Definition = 9;  // Site 9, row 7 while the editor is open
  Open();
  auto title = [](int index) { return FieldText(NewsList().Item(index).Title); };
  SelectRows(list, {0, 1});
  // Deleting rows 0 and 1 leaves Site 2, 3, 4, 5, 7, 9. The current index and bar 1's index are
  // shifted to stay on Site 3 and Site 5.
  C<QPushButton>("Delete")->click();
  EXPECT_EQ(title(NewsList().CurrentIndex), "Site 3");
  EXPECT_EQ(title(bars()[1].Definition), "Site 5");
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{0});  // the row that took the place
  SelectRows(list, {1, 3});
  // Down moves each selected row one place: Site 3 and Site 5 at rows 1 and 3 swap with Site 4 and
  // Site 7, giving rows 2 and 4.
  C<QPushButton>("Down")->click();
  EXPECT_EQ(form->SelectedRows(), (std::vector<int>{2, 4}));
  // Two Ups bring them to rows 0 and 2, where Site 3 sits above Site 2 and Site 5 above Site 4.
  C<QPushButton>("Up")->click();
  C<QPushButton>("Up")->click();
  EXPECT_EQ(form->SelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(Titles(NewsList()), (std::vector<std::string>{"Site 3", "Site 2", "Site 5", "Site 4", "Site 7", "Site 9"}));
  EXPECT_EQ(title(NewsList().CurrentIndex), "Site 3");
  EXPECT_EQ(title(bars()[1].Definition), "Site 5");
  EXPECT_EQ(title(bars()[2].Definition), "Site 9");
  EXPECT_EQ(RowText(0), QStringLiteral(u"No.0  ■↓   Site 3"));  // numbers follow the rows
  // OK keeps the shifted indexes.
  C<QPushButton>("Ok")->click();
  EXPECT_EQ(title(NewsList().CurrentIndex), "Site 3");
  EXPECT_EQ(title(bars()[2].Definition), "Site 9");
}

TEST_F(EditorWindow, NewAndDuplicateSelectTheirRowAndWaitForTheAddress) {
  Open();
  // New appends row 8 titled "News 8" and selects it. The row has an empty address, group 0,
  // ShowInMenu and Patrol checked, and <a> as start tag.
  C<QPushButton>("New")->click();
  EXPECT_EQ(list->topLevelItemCount(), 9);
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{8});
  EXPECT_EQ(C<QLineEdit>("Title")->text(), QStringLiteral("News 8"));
  EXPECT_TRUE(C<QLineEdit>("Url")->text().isEmpty());
  EXPECT_EQ(C<QLineEdit>("GroupId")->text(), QStringLiteral("0"));
  EXPECT_TRUE(C<QCheckBox>("ShowInMenu")->isChecked() && C<QCheckBox>("Patrol")->isChecked());
  EXPECT_EQ(C<QComboBox>("StartTag")->currentText(), QStringLiteral("<a>"));
  // Boxes wait for an address; the address itself is taken.
  C<QCheckBox>("Favourite")->click();
  // Favourite stays 0 while the row has no address and takes effect once it has one.
  EXPECT_EQ(At(8).Favourite, 0);
  Type(C<QLineEdit>("Url"), "http://new.example/");
  EXPECT_EQ(FieldText(At(8).Url), "http://new.example/");
  C<QCheckBox>("Favourite")->click();
  EXPECT_EQ(At(8).Favourite, 1);

  SelectRows(list, {1});
  // Duplicate puts the copy of row 1 right below it at row 2 and selects it, pushing Site 2 to row
  // 3.
  C<QPushButton>("Duplicate")->click();
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(RowText(2), QStringLiteral(u"No.2  －↓   Site 1"));
  EXPECT_EQ(RowText(3), QStringLiteral(u"No.3  －↓   Site 2"));
}

TEST_F(EditorWindow, DeletingEveryDefinitionLeavesOnlyNew) {
  // Row 2 is made ordinary so that nothing refuses the delete of every row.
  At(2).Sponsor = 0;
  Open();
  std::vector<int> all;
  for (int i = 0; i < list->topLevelItemCount(); ++i) all.push_back(i);
  SelectRows(list, all);
  C<QPushButton>("Delete")->click();
  // With no rows Title shows "News 1", and Url and Delete stay disabled until New adds a row.
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(C<QLineEdit>("Title")->text(), QStringLiteral("News 1"));
  EXPECT_FALSE(C<QLineEdit>("Url")->isEnabled());
  EXPECT_FALSE(C<QPushButton>("Delete")->isEnabled());
  C<QPushButton>("New")->click();
  EXPECT_EQ(list->topLevelItemCount(), 1);
  EXPECT_TRUE(C<QLineEdit>("Url")->isEnabled());
  Type(C<QLineEdit>("Url"), "http://new.example/");
  C<QPushButton>("Ok")->click();
  // The held board definitions come back after the new one.
  EXPECT_EQ(Titles(NewsList()), (std::vector<std::string>{"News 0", "Site 6", "Site 8"}));
}

TEST_F(EditorWindow, HoldingAnArrowRepeatsItAfter700MsThenEvery100Ms) {
  // Twenty more rows give the held button room to move down many times.
  for (int i = 0; i < 20; ++i) NewsList().Append(test::Definition("More " + std::to_string(i), "http://m/"));
  Open();
  SelectRows(list, {0});
  auto* down = C<QPushButton>("Down");
  QElapsedTimer clock;
  // Moves due after `ms` of holding: at 700, 800, 900 ... ms. Never more than
  // that at any moment; a busy machine may deliver them late, so the test
  // waits for two repeats instead of expecting them at an exact time.
  int held = 0;
  auto movesWithinDue = [&] {
    const qint64 ms = clock.elapsed();
    // The selection started at row 0, so its row is the number of moves made so far.
    held = form->SelectedRows().front();
    // Moves allowed by now: none before 700 ms, then one more each 100 ms; at 950 ms that is 1 +
    // (950 - 700) / 100 = 3.
    const int due = ms < 700 ? 0 : 1 + static_cast<int>((ms - 700) / 100);
    EXPECT_LE(held, due) << ms << " ms";
  };
  clock.start();  // before the press, so the clock never runs behind the form's
  QTest::mousePress(down, Qt::LeftButton);
  // During the first 600 ms no move may happen yet.
  while (clock.elapsed() < 600) {
    test::Pump(5);
    movesWithinDue();
  }
  while (held < 2 && clock.elapsed() < 5000) {
    test::Pump(5);
    movesWithinDue();
  }
  EXPECT_GE(held, 2);
  QTest::mouseRelease(down, Qt::LeftButton);
  const int released = form->SelectedRows().front();
  EXPECT_EQ(released, held + 1);  // the click at the release
  // After the release no further repeat may arrive within 300 ms.
  test::Pump(300);
  EXPECT_EQ(form->SelectedRows().front(), released);
}

TEST_F(EditorWindow, MessageScrollsToAndSelectsARow) {
  for (int i = 0; i < 60; ++i) NewsList().Append(test::Definition("More " + std::to_string(i), "http://m/"));
  Open();
  // The message with 1 and 60 selects row 60 and scrolls it into view.
  platform::SendMessage(form->Handle(), to_list_window::kScrollToSelection, 1, 60);
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{60});
  const QRect shown = list->visualItemRect(list->topLevelItem(60));
  EXPECT_TRUE(list->viewport()->rect().contains(shown.center()));
  // Row 60 is the 53rd appended record, after the 8 rows shown at first, so its title is "More
  // 52".
  EXPECT_EQ(C<QLineEdit>("Title")->text(), QStringLiteral("More 52"));
}

TEST_F(EditorWindow, ShowingAndClosingTellTheMainWindowAboutTheTaskbarButton) {
  std::vector<std::pair<platform::WParam, platform::LParam>> got;
  // Records every kAppButton message the main window would get, with its two parameters.
  platform::MessagePort main([&](uint32_t msg, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (msg == to_main::kAppButton) got.emplace_back(w, l);
    return 0;
  });
  // The port's handle goes in the first slot, so the form's calls reach it; the empty install at
  // the end undoes this for later tests.
  InstallMainWindowCalls({main.Handle(), {}, {}, {}});
  Open();
  form->reject();
  test::Pump();
  InstallMainWindowCalls({});
  using Kind = std::pair<platform::WParam, platform::LParam>;
  // Showing sends 1 and closing sends 0, each with -1 as second parameter.
  EXPECT_EQ(got, (std::vector<Kind>{{1, -1}, {0, -1}}));
}

}  // namespace
}  // namespace lumetra
