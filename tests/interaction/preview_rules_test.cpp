// Which addresses the read-ahead previews and how, and where its popups go.
#include <gtest/gtest.h>

#include "interaction/preview_rules.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

TEST(PreviewRules, TheAddressDecidesWhatIsPreviewed) {
  const struct {
    const char* url;
    PreviewKind kind;
  } kinds[] = {
      {"http://a.example/news/1.html", PreviewKind::Article},
      {"http://a.example/photo/1.PNG", PreviewKind::Picture},
      {"http://a.example/p.jpeg", PreviewKind::Picture},
      {"http://a.example/anim.gif", PreviewKind::Picture},
      {"http://a.example/files/archive.zip", PreviewKind::Nothing},
      {"http://a.example/music.mid", PreviewKind::Nothing},
      {"http://a.example/dir.jpg/page", PreviewKind::Article},
      {"http://a.example/read.cgi?img=1.jpg", PreviewKind::Picture},
      {"http://a.example/", PreviewKind::Article},
  };
  for (const auto& k : kinds) EXPECT_EQ(PreviewKindOf(k.url), k.kind) << k.url;

  EXPECT_EQ(WithoutBoardRedirector("http://ime.nu/www.example.jp/a.html"), "http://www.example.jp/a.html");
  EXPECT_EQ(WithoutBoardRedirector("http://www.example.jp/a.html"), "http://www.example.jp/a.html");

  const struct {
    const char* url;
    bool never;
  } fetched[] = {
      {"http://news.2ch.net/kako/1000/1000000.html", true},
      {"http://news.2ch.net/test/read.cgi/news/1/", false},
      {"http://example.com/kako/1.html", false},
      {"file:///home/u/welcome.html", true},
      {"about:blank", true},
      {"http://127.0.0.1/a.html", false},
  };
  for (const auto& f : fetched) EXPECT_EQ(NeverFetched(f.url), f.never) << f.url;
  EXPECT_TRUE(NeverFetched(SJ("サーバーが見付かりません")));

  const struct {
    const char* in;
    const char* out;
  } dots[] = {
      {"http://a.example/b/c/../d.html", "http://a.example/b/d.html"},
      {"http://a.example/b/c/../../d.html", "http://a.example/d.html"},
      {"http://a.example/../d.html", "http://a.example/d.html"},
      {"http://a.example/b/d.html?x=../y", "http://a.example/b/d.html?x=../y"},
      {"http://a.example", "http://a.example"},
  };
  for (const auto& d : dots) EXPECT_EQ(WithoutDotSegments(d.in), d.out) << d.in;

  EXPECT_EQ(HeadlineSearchText(SJ(" 見出し ")), SJ("見出し"));
  EXPECT_EQ(HeadlineSearchText(SJ("★見出し　 ")), SJ("見出し"));
  // "ソ" ends in the byte of a backslash, "＠" in that of "@": neither is a blank.
  EXPECT_EQ(HeadlineSearchText(SJ("ソース")), SJ("ソース"));
}

TEST(PreviewRules, TheTextPopupGoesBelowOrAboveThePointerInsideTheMonitor) {
  const QRect monitor(0, 0, 1280, 1024);
  const QSize size(300, 100);
  struct Case {
    const char* what;
    QPoint pointer;
    PopupSide side;
    QRect expected;
  };
  const Case cases[] = {
      // 15 pixels right and below the pointer is the point; the popup starts
      // 24 pixels left of it and 16 below it.
      {"automatic, upper half: below", {400, 200}, PopupSide::Automatic, {391, 231, 300, 100}},
      // Its bottom edge 10 pixels above the pointer.
      {"automatic, lower half: above", {400, 900}, PopupSide::Automatic, {391, 790, 300, 100}},
      {"above wherever the pointer is", {400, 200}, PopupSide::Above, {391, 90, 300, 100}},
      {"below, at the bottom: kept 32 pixels off the edge", {400, 1000}, PopupSide::Below, {391, 892, 300, 100}},
      {"at the right edge", {1270, 200}, PopupSide::Below, {948, 231, 300, 100}},
      {"above at the top: 24 pixels from the edge", {5, 30}, PopupSide::Above, {24, 24, 300, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextPopupPlace place;
    place.pointer = c.pointer;
    place.size = size;
    place.side = c.side;
    place.bar0Monitor = monitor;
    place.monitor = monitor;
    const QRect r = TextPopupRect(place);
    EXPECT_EQ(r, c.expected);
    if (c.side == PopupSide::Above && c.pointer.y() > 200) EXPECT_EQ(r.y() + r.height(), c.pointer.y() - 10);
  }
  // Without bar 0 the automatic side is above.
  TextPopupPlace place;
  place.pointer = {400, 200};
  place.size = size;
  place.monitor = monitor;
  EXPECT_EQ(TextPopupRect(place).y() + size.height(), 200 - 10);
}

TEST(PreviewRules, ThePicturePopupKeepsInsideItsMonitor) {
  const QRect monitor(0, 0, 1280, 1024);
  const QRect workArea(0, 0, 1280, 1000);
  // While it loads: at the pointer, its top moved up to end at the work area's bottom.
  EXPECT_EQ(PicturePopupStart({600, 500}, {334, 362}, workArea, monitor, {monitor}), QPoint(600, 500));
  EXPECT_EQ(PicturePopupStart({600, 900}, {334, 362}, workArea, monitor, {monitor}), QPoint(600, 638));
  // A second monitor to the left: a window left of every monitor comes to its monitor's left.
  const QRect left(-1280, 0, 1280, 1024);
  EXPECT_EQ(PicturePopupStart({-1500, 10}, {334, 362}, workArea, left, {left, monitor}).x(), -1280);
  // At its picture's size.
  EXPECT_EQ(PicturePopupFitted({600, 500}, {2000, 1500}, monitor), QRect(24, 24, 2000, 1500));
  EXPECT_EQ(PicturePopupFitted({1200, 900}, {400, 300}, monitor), QRect(848, 692, 400, 300));
  EXPECT_EQ(PicturePopupFitted({10, 5}, {100, 100}, monitor), QRect(24, 24, 100, 100));
}

}  // namespace
}  // namespace lumetra
