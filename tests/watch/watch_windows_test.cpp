// The keyword editor and the article list offscreen: what they keep, what
// they write, and what they refuse.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>

#include "definitions/text_lists.h"
#include "interaction/bar_menu.h"
#include "ticker/bar_window_support.h"
#include "watch/keyword_edit_form_ui.h"
#include "watch/keyword_match.h"
#include "watch/news_list_form_ui.h"

namespace lumetra {
namespace {

// Turns the UTF-8 literals in this file into QString, for comparing with widget text and for
// typing into the edit box.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class WatchWindows : public test::BarWindowTest {
 protected:
  // Converts each stored keyword with platform::SjisToUtf8 so the list can be compared with the
  // UTF-8 literals below.
  std::vector<std::string> Keywords() {
    std::vector<std::string> out;
    for (const std::string& k : textLists().KeywordList) out.push_back(platform::SjisToUtf8(k));
    return out;
  }
  // Collects the column-0 text of each top-level row in display order, which is the order the
  // assertions expect.
  std::vector<QString> Rows(QTreeWidget* list) {
    std::vector<QString> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->text(0));
    return out;
  }
};

TEST_F(WatchWindows, TheKeywordEditorAddsChangesDeletesAndWritesOnOkOnly) {
  const std::string file = folder / "SearchList.txt";
  test::WriteFile(file, SJ("台風\r\n"));
  textLists().KeywordList = {SJ("台風")};
  {
    TSearchListEditForm form;
    // The surrounding spaces are expected to be trimmed, since the list afterwards holds plain
    // "地震".
    form.Edit()->setText(Q("  地震  "));
    form.AddClick();
    form.Edit()->setText(Q("ABC"));
    form.AddClick();
    form.Edit()->setText(Q("abc"));  // listed already, whatever the case
    form.AddClick();
    EXPECT_EQ(Keywords(), (std::vector<std::string>{"台風", "地震", "ABC"}));
    EXPECT_EQ(form.List()->currentItem()->text(0), Q("ABC")) << "the listed one is shown instead";

    // An expression that cannot match anything is refused with a word.
    form.Edit()->setText(Q("大雨&警報("));
    // Only the part after '&' is faulty, and the prompt is expected to quote just that part,
    // "警報(".
    form.AddClick();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(platform::SjisToUtf8(prompts[0]).find("「警報(」は正しい正規表現ではない"), std::string::npos);
    // Change with an invalid expression on row 1 must prompt again and leave all three keywords
    // untouched.
    form.List()->setCurrentItem(form.List()->topLevelItem(1));
    form.Edit()->setText(Q("[地震"));
    form.ChangeClick();
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(Keywords(), (std::vector<std::string>{"台風", "地震", "ABC"}));

    form.Edit()->setText(Q("地震&津波"));
    form.ChangeClick();
    // Row 0 is still "台風", so deleting it leaves the changed keyword and "ABC".
    form.List()->setCurrentItem(form.List()->topLevelItem(0));
    form.DeleteClick();
    EXPECT_EQ(Rows(form.List()), (std::vector<QString>{Q("地震&津波"), Q("ABC")}));
    EXPECT_EQ(test::ReadFile(file), SJ("台風\r\n")) << "nothing written before OK";
    // OK is the only step expected to write, with each keyword on its own CRLF-ended line.
    form.OkClick();
  }
  EXPECT_EQ(test::ReadFile(file), SJ("地震&津波\r\nABC\r\n"));

  // Cancel: the list comes back from the file.
  {
    // A fresh form starts from the two keywords the first form saved, so one add makes three.
    TSearchListEditForm form;
    form.Edit()->setText(Q("新しい語"));
    form.AddClick();
    EXPECT_EQ(Keywords().size(), 3u);
    form.CancelClick();
  }
  EXPECT_EQ(Keywords(), (std::vector<std::string>{"地震&津波", "ABC"}));
  EXPECT_EQ(test::ReadFile(file), SJ("地震&津波\r\nABC\r\n"));
}

// A keyword is split on '&'. Each non-empty part must compile, and the result names the first part
// that does not, or is empty when all do.
TEST(KeywordFault, NamesThePartThatIsNoExpression) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"台風", std::nullopt},
      {"^速報.*地震$", std::nullopt},
      {"a&&b", std::nullopt},
      {"(", "("},
      {"a&[b&c", "[b"},
      {SJ("ソ"), std::nullopt},  // its second byte is a backslash
      // Only ten parts count; an eleventh is never compiled.
      {"1&2&3&4&5&6&7&8&9&10&(", std::nullopt},
  };
  for (const auto& [keyword, fault] : cases) EXPECT_EQ(KeywordFault(keyword), fault) << keyword;
}

TEST_F(WatchWindows, TheArticleListShowsTheBarsHeadlinesAndOkMovesTheTicker) {
  TNewsMonitor* bar = CreateNewsMonitor(0);
  // Surrounding spaces are expected to be trimmed. The first entry and the all-blank entry with an
  // empty link do not appear as rows.
  bar->SetHeadlines({SJ(" デモ "), SJ(" 一つ目 "), SJ(" 二つ目 "), SJ(" 三つ目 "), std::string(20, ' ')},
                    {"http://demo.example/", "http://demo.example/1", "http://demo.example/2",
                     "http://demo.example/3", ""});
  HistoryPosition() = 1;  // the ticker is at "一つ目"
  {
    // Constructing the form marks the article list open; destroying it at scope end is expected to
    // clear that flag.
    TNewsListForm form(0);
    EXPECT_TRUE(ArticleListOpen());
    EXPECT_EQ(form.windowTitle(), Q("記事の閲覧"));
    EXPECT_EQ(Rows(form.List()), (std::vector<QString>{Q("一つ目"), Q("二つ目"), Q("三つ目")}));
    ASSERT_NE(form.List()->currentItem(), nullptr);
    EXPECT_EQ(form.List()->currentItem()->text(0), Q("一つ目"));
    form.List()->setCurrentItem(form.List()->topLevelItem(2));
    // OK is expected to set the position to the chosen row index, 2.
    form.OkClick();
  }
  EXPECT_FALSE(ArticleListOpen());
  EXPECT_EQ(HistoryPosition(), 2) << "row 2: the ticker goes on with \"三つ目\"";

  HistoryPosition() = 1;
  {
    TNewsListForm form(0);
    form.List()->setCurrentItem(form.List()->topLevelItem(2));
    form.CancelClick();
  }
  EXPECT_EQ(HistoryPosition(), 1) << "Cancel changes nothing";

  // No bar: an empty list, nothing selected.
  TNewsListForm none(3);
  // No bar was created at index 3, so the list stays empty.
  EXPECT_EQ(none.List()->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace lumetra
