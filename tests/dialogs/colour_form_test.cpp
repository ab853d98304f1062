// The colour-set editor with running bars: OK gives the chosen set to its
// bar only, Cancel brings back the file and every bar as they were, an
// imported ".NCD" brings its picture onto the sample, and a bad skin picture
// is refused with the set left as it was.
#include "dialogs/new_color_set_form_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstring>

#include "app/main_window.h"
#include "core/messages.h"
#include "definitions/default_set.h"
#include "dialogs/colour_preview_ui.h"
#include "dialogs/definition_menu_ui.h"
#include "platform/file_io.h"
#include "ticker/bar_window_support.h"
#include "ticker/ticker_preview.h"

namespace lumetra {
namespace {

using test::Pump;

class ColourForm : public test::BarWindowTest {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    BarWindowTest::SetUp();
    previousFiles_ = SetFileChooser([this](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
      if (chosenFile.empty()) return std::nullopt;
      return chosenFile;
    });
    previousColours_ = SetColourChooser([this](QWidget*, uint32_t, const QString&) { return chosenColour; });
  }
  void TearDown() override {
    SetFileChooser(std::move(previousFiles_));
    SetColourChooser(std::move(previousColours_));
    BarWindowTest::TearDown();
  }

  template <typename T = QPushButton>
  static T* Control(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(name);
    if (!w) ADD_FAILURE() << "no control " << name;
    return w;
  }
  static void Click(QWidget& form, const char* name) {
    if (auto* b = Control<QAbstractButton>(form, name)) b->click();
    Pump(20);
  }
  // Selects the rows as the user would: the first is the current (edited) one.
  static void Select(TNewColorSetForm& form, std::vector<int> rows) {
    auto* list = Control<QTreeWidget>(form, "List");
    list->setCurrentItem(list->topLevelItem(rows.front()), 0,
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (int row : rows) list->topLevelItem(row)->setSelected(true);
    Pump(10);
  }
  static Colour BackColourOf(int bar) { return NewsMonitorOf(bar)->LightStr1->BackColor(); }
  static Colour LightColourOf(int bar) { return NewsMonitorOf(bar)->LightStr1->LightColor(); }
  std::string ColoursFile() const { return folder / kColoursFile; }
  static std::string Picture(const std::string& path, QColor colour) {
    QImage image(64, 24, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    return path;
  }

  std::string chosenFile;
  std::optional<uint32_t> chosenColour;

 private:
  FileChooser previousFiles_;
  ColourChooser previousColours_;
};

TEST_F(ColourForm, OkGivesTheChosenSetToItsBarOnlyAndSavesTheList) {
  ASSERT_NE(CreateNewsMonitor(0), nullptr);
  ASSERT_NE(CreateNewsMonitor(2), nullptr);
  const Colour bar0Back = BackColourOf(0);
  {
    TNewColorSetForm form(2);
    form.show();
    Pump(30);
    EXPECT_EQ(form.Session().Editing(), 5);
    Select(form, {13});
    chosenColour = Rgb(250, 20, 30);
    Click(form, "PickNewsColour1");
    Click(form, "Ok");
    EXPECT_FALSE(form.isVisible());
  }
  Pump(30);
  EXPECT_EQ(bars()[2].ColourSet, 13);
  EXPECT_EQ(bars()[2].ColourSetName, SJ("ＶＡＩＯな感じ"));
  EXPECT_EQ(BackColourOf(2), uint32_t{ColourList().Item(13).BackLit});
  EXPECT_EQ(LightColourOf(2), Rgb(250, 20, 30));
  for (int b : {0, 1, 3, 4, 5}) EXPECT_EQ(bars()[b].ColourSet, 5) << b;
  EXPECT_EQ(BackColourOf(0), bar0Back);

  TIPlist6 saved;
  ASSERT_EQ(saved.LoadColourSets(ColoursFile()), ColourLoad::Loaded);
  EXPECT_EQ(uint32_t{saved.Item(13).NewsColour1}, Rgb(250, 20, 30));
  EXPECT_TRUE(platform::FileExists(folder / kColoursBackupFile));
}

TEST_F(ColourForm, CancelBringsBackTheFileAndTheRunningBars) {
  ASSERT_TRUE(ColourList().SaveColourSets(ColoursFile()));
  const std::string stored = test::ReadFile(ColoursFile());
  TIPlist6 opening = ColourList();
  ASSERT_NE(CreateNewsMonitor(0), nullptr);
  ASSERT_NE(CreateNewsMonitor(1), nullptr);
  const Colour back = BackColourOf(1);

  TNewColorSetForm form(0);
  form.show();
  Pump(30);
  // A colour of the set both bars show: "更新(&A)" redraws both.
  chosenColour = Rgb(0, 0, 255);
  Click(form, "PickBackLit");
  Click(form, "Apply");
  EXPECT_EQ(BackColourOf(0), Rgb(0, 0, 255));
  EXPECT_EQ(BackColourOf(1), Rgb(0, 0, 255));
  // Three sets deleted, one moved: the bars' slots follow.
  Select(form, {0, 1, 2});
  Click(form, "Delete");
  EXPECT_EQ(ColourList().Count, 27);
  EXPECT_EQ(bars()[1].ColourSet, 2);
  Select(form, {2});
  Click(form, "Up");
  EXPECT_EQ(bars()[1].ColourSet, 1);
  // "新規" gives the editor's bar the new set at once.
  Click(form, "New");
  EXPECT_EQ(bars()[0].ColourSet, 27);
  EXPECT_EQ(BackColourOf(0), Rgb(212, 208, 200));
  EXPECT_EQ(BackColourOf(1), Rgb(0, 0, 255));
  Click(form, "Cancel");
  Pump(30);

  EXPECT_EQ(test::ReadFile(ColoursFile()), stored);
  ASSERT_EQ(ColourList().Count, opening.Count);
  for (int i = 0; i < opening.Count; ++i)
    EXPECT_EQ(std::memcmp(&ColourList().Item(i), &opening.Item(i), sizeof(ColourSet)), 0) << i;
  for (int b = 0; b < kBarCount; ++b) EXPECT_EQ(bars()[b].ColourSet, 5) << b;
  EXPECT_EQ(BackColourOf(0), back);
  EXPECT_EQ(BackColourOf(1), back);
}

TEST_F(ColourForm, AnImportedNcdShowsItsPictureOnTheSample) {
  // A stretched magenta skin, exported with its picture, whose file then goes.
  const std::string elsewhere = folder / "elsewhere";
  platform::MakeDirectories(elsewhere);
  TIPlist6 source;
  source.NewColourSet(0);
  source.Count = 1;
  ColourSet& set = source.Item(0);
  SetFieldText(set.Name, SJ("桃色の空"));
  set.Style = 3;
  set.SkinLayout = 1;
  SetFieldText(set.SkinFile, Picture(elsewhere + "/pink.bmp", QColor(255, 0, 255)));
  chosenFile = elsewhere + "/pink.NCD";
  ASSERT_TRUE(source.ExportColourSets(chosenFile, {0}));
  ASSERT_TRUE(platform::RemoveFile(elsewhere + "/pink.bmp"));

  TNewColorSetForm form(0);
  form.show();
  Pump(30);
  Click(form, "Import");
  ASSERT_EQ(ColourList().Count, 31);
  EXPECT_EQ(form.Session().Editing(), 30);
  EXPECT_EQ(form.SelectedRows(), std::vector<int>{30});
  EXPECT_EQ(platform::SjisToUtf8(FieldText(ColourList().Item(30).SkinFile)), folder / "pink.bmp");

  TickerPreview& sample = form.Preview().Preview();
  ASSERT_FALSE(sample.Bar().SkinPicture.isNull());
  const QImage shown = sample.grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(3, 2)), QColor(255, 0, 255));
  EXPECT_EQ(QColor(shown.pixel(shown.width() - 4, shown.height() - 3)), QColor(255, 0, 255));
  form.reject();
}

TEST_F(ColourForm, ABadSkinPictureIsRefusedAndTheSetStaysAsItWas) {
  const std::string outside = folder / "outside";
  platform::MakeDirectories(outside);
  ASSERT_TRUE(platform::WriteFileAtomically(outside + "/notes.bmp", "no picture here"));
  TNewColorSetForm form(0);
  form.show();
  Pump(30);
  Click(form, "Skin");  // the skin group opens for the skin look
  const ColourSet before = ColourList().Item(5);
  chosenFile = outside + "/notes.bmp";
  Click(form, "ChooseSkin");
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(platform::SjisToUtf8(prompts[0]).find("notes.bmp"), std::string::npos);
  EXPECT_EQ(std::memcmp(&ColourList().Item(5), &before, sizeof before), 0);
  EXPECT_TRUE(Control<QLineEdit>(form, "SkinFile")->text().isEmpty());

  // Typed into the field: a name climbing out of the data folder.
  auto* file = Control<QLineEdit>(form, "SkinFile");
  file->setText(QStringLiteral("../../etc/skin.bmp"));
  file->setModified(true);
  emit file->editingFinished();
  Pump(10);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(std::memcmp(&ColourList().Item(5), &before, sizeof before), 0);

  // Left in the field unconfirmed, it is still checked before "追加↓"
  // copies the picture into the selected rows.
  Select(form, {5, 6});
  file->setText(QString::fromStdString(outside + "/notes.bmp"));
  file->setModified(true);
  Click(form, "ApplyAll");
  EXPECT_EQ(prompts.size(), 3u);
  for (int row : {5, 6}) EXPECT_TRUE(FieldText(ColourList().Item(row).SkinFile).empty()) << row;
  form.reject();
}

// The bar menu's message reaches the editor through the main window; a
// shutdown with the editor open keeps what was saved before it opened.
TEST_F(ColourForm, TheMenuMessageOpensTheEditorAndShutdownCancelsIt) {
  ASSERT_TRUE(ColourList().SaveColourSets(ColoursFile()));
  const std::string stored = test::ReadFile(ColoursFile());
  auto window = std::make_unique<TChirpels>(TChirpels::StartOptions{folder.path(), {}});
  ASSERT_EQ(ColourList().Count, 30);
  EXPECT_TRUE(window->Ports().dialogs->ColourEditorAvailable());
  const int setAtStart = bars()[3].ColourSet;
  window->WndProc(to_main::kColourEditor, 3, 0);
  Pump(30);
  ASSERT_TRUE(ColourSetEditorOpen());
  auto* form = dynamic_cast<TNewColorSetForm*>(QApplication::activeModalWidget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Session().Bar(), 3);
  Select(*form, {0, 1});
  Click(*form, "Delete");
  Click(*form, "Apply");
  EXPECT_EQ(ColourList().Count, 28);

  window->FormClose();
  Pump(30);
  EXPECT_FALSE(ColourSetEditorOpen());
  EXPECT_EQ(ColourList().Count, 30);
  EXPECT_EQ(bars()[3].ColourSet, setAtStart);
  TIPlist6 saved;
  ASSERT_EQ(saved.LoadColourSets(ColoursFile()), ColourLoad::Loaded);
  EXPECT_EQ(saved.Count, 30);
  window.reset();
}

}  // namespace
}  // namespace lumetra
