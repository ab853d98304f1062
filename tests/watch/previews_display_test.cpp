// The previews and the keyword watch on a real (virtual) X display, with the
// bar fetching its feed from a local server: the pointer resting on a
// headline brings up the article's title and first lines, a press takes it
// down (also while the article is still loading), a picture link shows the
// picture; a watched keyword in a newly fetched page fills the found-URL
// list, which pops up once and is saved; hostile articles and pictures end
// in bounded time and memory while the bar scrolls on. Set
// LUMETRA_SCREENSHOT_DIR to keep pictures of the popup and the found list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <zlib.h>

#include <iterator>

#include "definitions/default_set.h"
#include "definitions/text_lists.h"
#include "interaction/bar_menu.h"
#include "interaction/bar_menu_ui.h"
#include "interaction/picture_popup_ui.h"
#include "interaction/preview_request.h"
#include "interaction/read_ahead_popup_ui.h"
#include "interaction/read_ahead_ui.h"
#include "platform/file_io.h"
#include "support/display_application.h"
#include "support/http_test_server.h"
#include "ticker/bar_window_support.h"
#include "watch/found_list.h"
#include "watch/found_list_form_ui.h"
#include "watch/watch_windows_ui.h"

namespace lumetra {
namespace {

using test::Pump;
using test::PumpUntil;
using test::ScriptedReply;

struct Item {
  std::string title;  // UTF-8
  std::string link;
};

QByteArray Feed(const std::vector<Item>& items) {
  std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdf:RDF>\n<channel>\n<title>Site</title>\n</channel>\n";
  for (const Item& i : items)
    feed += "<item rdf:about=\"" + i.link + "\">\n<title>" + i.title + "</title>\n<link>" + i.link + "</link>\n</item>\n";
  return QByteArray::fromStdString(feed + "</rdf:RDF>\n");
}

QByteArray Article(const std::string& title, const std::string& headline, const std::string& first) {
  return QByteArray::fromStdString(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head>\n<body>\n" +
      "<nav><a href=\"/\">" + headline + "</a></nav>\n<article><h1>" + headline + "</h1>\n<p>" + first +
      "</p>\n<p>二段落目の文章です。</p>\n</article>\n</body></html>\n");
}

QByteArray Png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  for (int y = 0; y < h; y += 10) image.setPixel(w / 2, y, qRgb(255, 255, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A PNG whose header claims 20000 x 20000 pixels (its data would inflate to gigabytes).
QByteArray GiantPngHeader() {
  auto chunk = [](const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray out;
    const uint32_t len = static_cast<uint32_t>(data.size());
    out.append(static_cast<char>(len >> 24)).append(static_cast<char>(len >> 16)).append(static_cast<char>(len >> 8)).append(static_cast<char>(len));
    out += body;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
    out.append(static_cast<char>(crc >> 24)).append(static_cast<char>(crc >> 16)).append(static_cast<char>(crc >> 8)).append(static_cast<char>(crc));
    return out;
  };
  QByteArray ihdr;
  for (uint32_t v : {20000u, 20000u}) ihdr.append(static_cast<char>(v >> 24)).append(static_cast<char>(v >> 16)).append(static_cast<char>(v >> 8)).append(static_cast<char>(v));
  ihdr.append('\x08').append('\x02').append('\0').append('\0').append('\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray(64, '\0')) + chunk("IEND", {});
}

// Two frames, red then blue, 4 x 4.
const QByteArray kAnimatedGif(
    "\x47\x49\x46\x38\x39\x61\x04\x00\x04\x00\x81\x00\x00\xff\x00\x00\x00\x00\xff\x00\xff\x00\xff\xff\xff\x21\xff\x0b"
    "\x4e\x45\x54\x53\x43\x41\x50\x45\x32\x2e\x30\x03\x01\x00\x00\x00\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00"
    "\x00\x04\x00\x04\x00\x00\x02\x0a\x04\x08\x10\x20\x40\x80\x00\x01\x02\x2c\x00\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c"
    "\x00\x00\x00\x00\x04\x00\x04\x00\x00\x02\x0a\x4c\x98\x30\x61\xc2\x84\x09\x13\x26\x2c\x00\x3b",
    107);

class PreviewsOnABar : public test::BarWindowTest {
 protected:
  static void SetUpTestSuite() { screen = std::make_unique<test::DisplayApplication<QApplication>>(); }
  static void TearDownTestSuite() { screen.reset(); }

  void SetUp() override {
    if (!screen->Ok()) GTEST_SKIP() << screen->Problem();
    BarWindowTest::SetUp();
    textLists() = TextLists{};
    settings().PopupWait = 150;
    PreviewRequests& requests = previewRequests();
    requests.cookies.reset();
    requests.cookiesChosen = true;  // never the user's browser
    requests.limits = PreviewLimits{};
    requests.limits.deadlineMs = 2000;
    bars()[0].Speed = 60;
    interaction = std::make_unique<BarInteraction>(BarMenuServices{});
    readAhead = std::make_unique<ReadAhead>();
  }
  void TearDown() override {
    if (!screen->Ok()) return;
    ClosePicturePopup();
    BarWindowTest::TearDown();
    watch.reset();
    readAhead.reset();
    interaction.reset();
    SetPageCheck(nullptr);
    check.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // One patrolled definition: the feed at /feed.rdf.
  void FeedDefinition() {
    TIPlist5 list;
    list.TracksBars = true;
    NewsDefinition d = DefaultDefinition(0);
    SetFieldText(d.Title, SJ("テストニュース"));
    SetFieldText(d.Url, server.Url("/feed.rdf"));
    d.Rss = 1;
    d.Encoding = 3;
    d.Patrol = 1;
    d.ShowInMenu = 1;
    list.Append(d);
    NewsList() = list;
    check = test::InstallFastPageCheck();
  }

  // The pointer comes to rest on headline `index` (its line on the strip),
  // coming from above the bar, until the bar has armed its preview. Qt passes
  // over a move to the place where the pointer was last seen, so it never
  // lands on the same point twice in a row.
  QPoint RestOn(TNewsMonitor* bar, int index) {
    bar->Bar().Thread->Pause[kPauseDialog] = false;
    const QPoint middle = test::HeadlineOnStrip(bar, index);
    const std::string link = bar->Links().at(static_cast<size_t>(index));
    for (int attempt = 0; attempt < 4; ++attempt) {
      const QPoint at = middle + QPoint(attempt, 0);
      if (at == lastRest_) continue;
      QCursor::setPos(at + QPoint(0, -200));
      Pump(30);
      QCursor::setPos(at);
      lastRest_ = at;
      if (PumpUntil([&] { return readAhead->Previewing(bar->Number()) == link; }, 1000)) return at;
    }
    ADD_FAILURE() << "the pointer on headline " << index << " armed nothing";
    return lastRest_;
  }

  TSakiyomiHintWindow* ShownPopup() const {
    TSakiyomiHintWindow* popup = readAhead->Popup(0);
    return popup && popup->isVisible() ? popup : nullptr;
  }

  static std::vector<std::string> PopupText(TSakiyomiHintWindow* popup) {
    std::vector<std::string> lines;
    for (const PopupLine& line : popup->Lines()) lines.push_back(platform::SjisToUtf8(line.text));
    return lines;
  }

  void Screenshot(const char* name) {
    const QByteArray dir = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    Pump(300);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(dir) + "/" + name, "PNG"));
  }

  // The strip's text moves on.
  static bool Scrolls(TNewsMonitor* bar) {
    bar->Bar().Thread->Pause[kPauseDialog] = false;
    const TLightStr& t = *bar->LightStr1;
    auto place = [&t] {
      return std::vector<int>(std::begin(t.Lines.LineEnds), std::begin(t.Lines.LineEnds) + t.Lines.LineCount);
    };
    const std::vector<int> before = place();
    const int shownBefore = t.ShowIndex();
    return PumpUntil([&] { return place() != before || t.ShowIndex() != shownBefore; }, 3000);
  }

  test::HttpTestServer server;
  std::unique_ptr<THttpCheck> check;
  std::unique_ptr<BarInteraction> interaction;
  std::unique_ptr<ReadAhead> readAhead;
  std::unique_ptr<WatchWindows> watch;
  QPoint lastRest_;
  static inline std::unique_ptr<test::DisplayApplication<QApplication>> screen;
};

TEST_F(PreviewsOnABar, ThePointerRestingOnAHeadlineShowsItsArticleAndAPressTakesItDown) {
  server.On("/feed.rdf", ScriptedReply::Page(Feed({{"国会で予算案が成立", server.Url("/news/1")},
                                                   {"東京で初雪を観測", server.Url("/news/2")},
                                                   {"新しい駅が開業", server.Url("/news/3")},
                                                   {"空から見た港の写真", server.Url("/photo.png")},
                                                   {"動く絵の見本です", server.Url("/anim.gif")}})));
  server.On("/news/2", ScriptedReply::Page(Article("東京で初雪 - テスト新聞", "東京で初雪を観測",
                                                   "気象庁は十三日、東京都心で初雪を観測したと発表した。")));
  // The third article takes its time.
  server.On("/news/3", ScriptedReply()
                           .Status(200)
                           .Header("Content-Type", "text/html; charset=utf-8")
                           .EndHeader()
                           .Delay(1500)
                           .Send(Article("新駅", "新しい駅が開業", "本文です。"))
                           .Close());
  server.On("/photo.png", ScriptedReply::Page(Png(320, 200), 200, {{"Content-Type", "image/png"}}));
  server.On("/anim.gif", ScriptedReply::Page(kAnimatedGif, 200, {{"Content-Type", "image/gif"}}));
  FeedDefinition();
  TNewsMonitor* bar = CreateNewsMonitor(0);
  bar->show();
  ASSERT_TRUE(PumpUntil([&] { return test::StripHeadlines(bar).size() == 5; }, 10000))
      << "the feed did not arrive: " << ::testing::PrintToString(test::StripHeadlines(bar)) << " requests " << server.Requests().size();

  // Resting on the second headline: the article's title and first lines above the pointer.
  const QPoint at = RestOn(bar, 2);
  ASSERT_TRUE(PumpUntil([&] { return ShownPopup() != nullptr; }, 5000)) << "no popup";
  TSakiyomiHintWindow* popup = ShownPopup();
  const std::vector<std::string> lines = PopupText(popup);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_TRUE(popup->Lines()[0].title);
  EXPECT_EQ(lines[0], "東京で初雪 - テスト新聞");
  EXPECT_EQ(lines[2], "東京で初雪を観測");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "気象庁は十三日、東京都心で初雪を観測したと発表した。"), lines.end());
  EXPECT_EQ(lines.back(), server.Url("/news/2"));
  // The bar is at the bottom of the screen: the popup's bottom edge 10 pixels
  // above the pointer, but 32 pixels clear of the screen's bottom.
  const QRect monitor = bar->screen()->geometry();
  EXPECT_EQ(popup->geometry().bottom() + 1, std::min(at.y() - 10, monitor.bottom() + 1 - 32));
  EXPECT_EQ(server.Requests().back().target, "/news/2");
  EXPECT_EQ(server.Requests().back().Header("Accept-Language"), "ja");
  Screenshot("read-ahead-popup.png");

  // The popup stays while the pointer is on the bar, and a press takes it down.
  Pump(300);
  ASSERT_TRUE(ShownPopup());
  QTest::mousePress(bar->windowHandle(), Qt::MiddleButton, {}, bar->windowHandle()->mapFromGlobal(QCursor::pos()));
  QTest::mouseRelease(bar->windowHandle(), Qt::MiddleButton, {}, bar->windowHandle()->mapFromGlobal(QCursor::pos()));
  EXPECT_TRUE(PumpUntil([&] { return ShownPopup() == nullptr; }, 1000));

  // A press while the article is still on its way: nothing comes up.
  RestOn(bar, 3);
  ASSERT_TRUE(PumpUntil([&] { return readAhead->Fetching(0); }, 3000));
  QTest::mousePress(bar->windowHandle(), Qt::MiddleButton, {}, bar->windowHandle()->mapFromGlobal(QCursor::pos()));
  QTest::mouseRelease(bar->windowHandle(), Qt::MiddleButton, {}, bar->windowHandle()->mapFromGlobal(QCursor::pos()));
  EXPECT_FALSE(readAhead->Fetching(0));
  Pump(2000);
  EXPECT_EQ(ShownPopup(), nullptr) << "the cancelled article came up";

  // A picture link: the picture at its own size, no text popup.
  RestOn(bar, 4);
  ASSERT_TRUE(PumpUntil([&] { return PicturePopup() && PicturePopup()->Complete(); }, 5000)) << "no picture";
  EXPECT_EQ(PicturePopup()->PictureSize(), QSize(320, 200));
  EXPECT_GE(PicturePopup()->height(), 200);
  EXPECT_EQ(PicturePopup()->width(), 320);
  EXPECT_FALSE(PicturePopup()->Animated());
  EXPECT_EQ(ShownPopup(), nullptr);
  // Another picture replaces it, and it animates.
  TPicturePopup* first = PicturePopup();
  RestOn(bar, 5);
  ASSERT_TRUE(PumpUntil([&] { return PicturePopup() && PicturePopup() != first && PicturePopup()->Complete(); }, 5000));
  EXPECT_TRUE(PicturePopup()->Animated());
  // Esc puts it away.
  QTest::keyClick(PicturePopup(), Qt::Key_Escape);
  EXPECT_TRUE(PumpUntil([&] { return PicturePopup() == nullptr; }, 1000));
}

TEST_F(PreviewsOnABar, AWatchedKeywordInANewPageIsFoundOncePoppedUpAndSaved) {
  int sounds = 0;
  watch = std::make_unique<WatchWindows>([&sounds] { ++sounds; });
  // The bar menu's items of the watch lists, as the main window fills them.
  interaction.reset();
  BarMenuServices services;
  watch->AddMenuServices(services);
  interaction = std::make_unique<BarInteraction>(std::move(services));
  textLists().KeywordList = {SJ("初雪")};
  server.On("/feed.rdf", ScriptedReply::Page(Feed({{"国会で予算案が成立", server.Url("/news/1")},
                                                   {"東京で初雪を観測", server.Url("/news/2")}})));
  FeedDefinition();
  TNewsMonitor* bar = CreateNewsMonitor(0);
  bar->show();
  ASSERT_TRUE(PumpUntil([&] { return watch->FoundListWindow() && watch->FoundListWindow()->isVisible(); }, 10000))
      << "the found-URL list did not pop up";
  TSearchListForm* list = watch->FoundListWindow();
  ASSERT_EQ(list->List()->topLevelItemCount(), 1);
  EXPECT_EQ(list->List()->topLevelItem(0)->text(2), QStringLiteral(u"東京で初雪を観測"));
  EXPECT_EQ(list->List()->topLevelItem(0)->text(0), QStringLiteral(u"☆"));
  EXPECT_EQ(sounds, 1);
  // Saved at once.
  TextList saved;
  ASSERT_TRUE(LoadTextList(platform::JoinPath(folder.path(), kFoundListFile), saved, true));
  ASSERT_EQ(saved.size(), 1u);
  const FoundEntry entry = ParseFoundEntry(saved[0]);
  EXPECT_EQ(entry.link, server.Url("/news/2"));
  EXPECT_EQ(entry.keyword, SJ("初雪"));
  EXPECT_EQ(entry.date, FoundDateToday());
  Screenshot("found-url-list.png");

  // The same page parsed again finds nothing new: no second pop-up, no second sound.
  list->CloseHidden();
  bar->ShowDefinition(0);
  Pump(500);
  EXPECT_EQ(sounds, 1);
  EXPECT_FALSE(watch->FoundListWindow()->isVisible());
  EXPECT_EQ(textLists().FoundList.size(), 1u);

  // The bar menu offers the article list and the watch lists; its
  // "見つけたＵＲＬリスト" shows the hidden list again, without a sound.
  const BarMenuItem menu = BarMenuFor(*bar);
  ASSERT_TRUE(menu.Find("N25") && menu.Find("N73"));
  EXPECT_TRUE(menu.Find("N25")->enabled);
  EXPECT_TRUE(menu.Find("N73")->enabled);
  const BarMenuItem* showList = menu.Find(SJ("見つけたＵＲＬリスト"));
  ASSERT_TRUE(showList);
  RunBarCommand(*bar, *showList, QCursor::pos());
  EXPECT_TRUE(PumpUntil([&] { return watch->FoundListWindow()->isVisible(); }, 2000));
  EXPECT_EQ(sounds, 1);
  watch->FoundListWindow()->CloseHidden();

  // A new page with another find: it joins the list at the top.
  server.On("/feed.rdf", ScriptedReply::Page(Feed({{"北海道でも初雪", server.Url("/news/3")},
                                                   {"東京で初雪を観測", server.Url("/news/2")}})));
  ASSERT_TRUE(PumpUntil([&] { return check->Patrol().UpdateNow(0); }, 3000));
  ASSERT_TRUE(PumpUntil([&] { return sounds == 2 && watch->FoundListWindow()->isVisible(); }, 10000))
      << "sounds " << sounds << " requests " << server.Requests().size() << " found " << textLists().FoundList.size()
      << " strip " << ::testing::PrintToString(test::StripHeadlines(bar));
  ASSERT_EQ(watch->FoundListWindow()->List()->topLevelItemCount(), 2);
  EXPECT_EQ(watch->FoundListWindow()->List()->topLevelItem(0)->text(2), QStringLiteral(u"北海道でも初雪"));
  EXPECT_TRUE(Scrolls(bar));
}

TEST_F(PreviewsOnABar, HostileArticlesAndPicturesEndInBoundedTimeWhileTheBarScrolls) {
  PreviewLimits& limits = previewRequests().limits;
  limits.maxArticleBytes = 256 * 1024;
  limits.deadlineMs = 1500;
  server.On("/huge", ScriptedReply()
                         .Status(200)
                         .Header("Content-Type", "text/html")
                         .Header("Content-Length", "1073741824")
                         .EndHeader()
                         .Repeat(QByteArray("<p>") + QByteArray::fromStdString(SJ("延々と続く記事です。")), 1ll << 30));
  server.On("/never", ScriptedReply().Status(200).Header("Content-Type", "text/html").EndHeader().Send("<html><body>").Stall());
  server.On("/loop", ScriptedReply::Redirect(302, QByteArray::fromStdString(server.Url("/loop"))));
  QByteArray binary(4096, '\0');
  for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  server.On("/binary", ScriptedReply::Page(binary, 200, {{"Content-Type", "text/html"}}));
  server.On("/giant.png", ScriptedReply::Page(GiantPngHeader(), 200, {{"Content-Type", "image/png"}}));
  server.On("/broken.jpg", ScriptedReply::Page("not a picture at all", 200, {{"Content-Type", "image/jpeg"}}));

  TNewsMonitor* bar = CreateNewsMonitor(0);
  const std::vector<std::string> paths = {"/huge", "/never", "/loop", "/binary", "/giant.png", "/broken.jpg"};
  std::vector<std::string> lines = {SJ(" テスト ")}, links = {""};
  for (size_t i = 0; i < paths.size(); ++i) {
    lines.push_back(SJ("記事") + std::to_string(i));
    links.push_back(server.Url(paths[i]));
  }
  lines.push_back("      ");
  links.push_back("");
  bar->SetHeadlines(lines, links);
  bar->show();

  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    QElapsedTimer took;
    RestOn(bar, static_cast<int>(i) + 1);
    took.start();
    const bool picture = paths[i].find('.') != std::string::npos;
    ASSERT_TRUE(PumpUntil([&] {
      for (const test::ReceivedRequest& r : server.Requests())
        if (r.target.toStdString() == paths[i]) return true;
      return false;
    }, 3000)) << "never asked for";
    // The request ends by itself: a small answer, the size limit, the redirection limit or the deadline.
    ASSERT_TRUE(PumpUntil([&] { return picture ? PicturePopup() == nullptr : !readAhead->Fetching(0); }, 6000));
    EXPECT_LT(took.elapsed(), 4500);
    Pump(200);
    if (paths[i] == "/loop") {
      // The redirection that was one too many is answered with its status.
      ASSERT_TRUE(ShownPopup());
      const std::vector<std::string> text = PopupText(ShownPopup());
      EXPECT_EQ(text.front(), server.Url("/loop"));
      EXPECT_EQ(text.back().substr(0, 4), "302 ");
    } else {
      EXPECT_EQ(ShownPopup(), nullptr);
    }
    EXPECT_EQ(PicturePopup(), nullptr);
  }
  // The huge article was left after a little more than its limit.
  EXPECT_LT(server.BytesSent(), 64ll << 20);
  EXPECT_TRUE(Scrolls(bar)) << "the bar stopped scrolling";
}

}  // namespace
}  // namespace lumetra
