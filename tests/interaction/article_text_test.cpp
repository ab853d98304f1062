// The article preview's text cut out of small pages: where the article
// begins, which lines the scan keeps and where it stops, the readings of a
// page's bytes, and the entities decoded when the popup shows.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "encodings/encodings.h"
#include "interaction/article_text.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

// Default address of every case. The popup's last line repeats the answer's url, so most expected
// lists end with kUrl; the yahoo case overrides both.
const std::string kUrl = "http://127.0.0.1/news/1.html";

// The popup's text as UTF-8 lines (the title line keeps its tab).
std::vector<std::string> Lines(const std::string& text) {
  // Splits at each "\r\n" and also keeps the piece after the last one. For "a\r\nb", end is 1, so
  // "a" is pushed and start becomes 3; the next find fails, so "b" is pushed and the loop stops. A
  // text ending in "\r\n" therefore ends with an empty line.
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    // The popup text is Shift_JIS, so each piece is turned into UTF-8 to compare with the UTF-8
    // literals of the cases.
    lines.push_back(platform::SjisToUtf8(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// Every line gets its own "\r\n", the last one too: {"a", "b"} becomes "a\r\nb\r\n".
std::string Crlf(std::initializer_list<const char*> lines) {
  std::string page;
  for (const char* line : lines) page += std::string(line) + "\r\n";
  return page;
}

// One page, the headline the bar shows, and the popup lines expected from it. The trailing members
// keep their defaults unless a case lists them after `expected`, in this order: url, width, line
// limit, board page, status.
struct ScanCase {
  const char* what;
  std::string page;      // UTF-8
  const char* headline;  // UTF-8, as the bar shows it
  std::vector<std::string> expected;  // the popup's lines; empty: no popup
  std::string url = kUrl;
  int maxWidth = 480;
  int maxLines = 10;
  bool board = false;
  int status = 200;
};

TEST(ArticleText, ThePopupShowsTheTitleAndTheArticlesFirstLines) {
  // The headline occurs twice here: first as the link text in the list, then as the h1 the article
  // starts with.
  const std::string page = Crlf({"<html><head><title>テスト記事のタイトル</title></head>", "<body>",
                                 "<ul><li><a href=\"/1\">東京で初雪を観測</a></li></ul>", "<h1>東京で初雪を観測</h1>",
                                 "<p>気象庁は十三日、東京都心で初雪を観測したと発表した。", "平年より十日早い。",
                                 "</body></html>"});
  // The headline occurs twice: at the end of a paragraph and alone in a div. It shows how a yahoo
  // address changes which occurrence begins the text.
  const std::string repeated = Crlf({"<title>二度出る見出し</title><body>", "<p>続報です。東京で初雪を観測",
                                     "<div>東京で初雪を観測</div>", "その後の話です。"});
  // In the last case, expected holds the url, a blank and "404 Not Found". That line comes from
  // the status and from the reason the loop below sets.
  const ScanCase cases[] = {
      {"the headline's second occurrence, not the link to it, begins the article", page, "東京で初雪を観測",
       {"テスト記事のタイトル\t", "", "東京で初雪を観測", "", "気象庁は十三日、東京都心で初雪を観測したと発表した。",
        "平年より十日早い。", "", kUrl}},
      {"the ticker's star and blanks do not hide the headline", page, " ★東京で初雪を観測　 ",
       {"テスト記事のタイトル\t", "", "東京で初雪を観測", "", "気象庁は十三日、東京都心で初雪を観測したと発表した。",
        "平年より十日早い。", "", kUrl}},
      {"without yahoo the second occurrence", repeated, "東京で初雪を観測",
       {"二度出る見出し\t", "", "東京で初雪を観測", "その後の話です。", "", kUrl}},
      {"a yahoo address takes the first occurrence", repeated, "東京で初雪を観測",
       {"二度出る見出し\t", "", "東京で初雪を観測", "東京で初雪を観測", "その後の話です。", "",
        "http://news.yahoo.example/1"},
       "http://news.yahoo.example/1"},
      {"no title", Crlf({"<body>", "<h2>見出しです</h2>", "本文の一行目です。"}), "見出しです",
       {"タイトル無し\t", "", "見出しです", "本文の一行目です。", "", kUrl}},
      {"a headline missing from the page is looked for after its 】",
       Crlf({"<title>t</title><body><h2>大雨警報が出ました</h2>", "本文です。ご注意ください。"}), "【速報】大雨警報が出ました",
       {"t\t", "", "大雨警報が出ました", "本文です。ご注意ください。", "", kUrl}},
      {"scripts, styles and comments are skipped",
       Crlf({"<title>t</title><body>見出しです",
             "<script>var a = \"<b>本文ではない</b>\";</script>本文の一行目です。", "<!-- 広告",
             "ここも違う -->本文の二行目です。", "<style>p { color: red }</style>本文の三行目です。"}),
       "見出しです", {"t\t", "", "見出しです", "本文の一行目です。", "本文の二行目です。", "本文の三行目です。", "", kUrl}},
      {"the end-of-article comment ends the text",
       Crlf({"<title>t</title><body>見出しです", "一行目の本文です。", "<!--記事本文ここまで-->",
             "この後は記事ではありません。"}),
       "見出しです", {"t\t", "", "見出しです", "一行目の本文です。", "", kUrl}},
      {"the other end comment, in capitals", Crlf({"<title>t</title><BODY>見出しです", "一行目の本文です。<!-- 本文終了 -->続き"}),
       "見出しです", {"t\t", "", "見出しです", "一行目の本文です。", "", kUrl}},
      {"navigation links end the text and are not shown",
       Crlf({"<title>t</title><body>見出しです", "本文の一行目です。", "関連リンク：ほかの記事", "本文ではない。"}), "見出しです",
       {"t\t", "", "見出しです", "本文の一行目です。", "", kUrl}},
      {"a line with a month and a day after five lines ends the text",
       Crlf({"<title>t</title><body>見出しです", "一行目です。", "二行目です。", "三行目です。", "四行目です。", "五行目です。",
             "2024年12月13日 12時00分", "ほかのニュース"}),
       "見出しです",
       {"t\t", "", "見出しです", "一行目です。", "二行目です。", "三行目です。", "四行目です。", "五行目です。", "", kUrl}},
      {"a month and a day near the top stay",
       Crlf({"<title>t</title><body>見出しです", "12月13日の天気です。", "晴れるでしょう。"}), "見出しです",
       {"t\t", "", "見出しです", "12月13日の天気です。", "晴れるでしょう。", "", kUrl}},
      {"beyond the line limit: \"...\"",
       Crlf({"<title>t</title><body>見出しです", "一行目です。", "二行目です。", "三行目です。", "四行目です。"}), "見出しです",
       {"t\t", "", "見出しです", "一行目です。", "二行目です。", "三行目です。", "...", "", kUrl}, kUrl, 480, 3},
      {"two dates with slashes end the text after ten lines",
       Crlf({"<title>t</title><body>見出しです", "更新 2024/12/13", "l2です。", "l3です。", "l4です。", "l5です。", "l6です。",
             "l7です。", "l8です。", "l9です。", "l10です。", "l11です。"}),
       "見出しです",
       {"t\t", "", "見出しです", "更新 2024/12/13", "l2です。", "l3です。", "l4です。", "l5です。", "l6です。", "l7です。",
        "l8です。", "l9です。", "", kUrl},
       kUrl, 480, 20},
      {"wide lines wrap at the popup's width, the title is cut with \"...\"",
       Crlf({"<title>テスト記事のタイトル</title><body>見出し", "あいうえおかきくけこさしすせそ"}), "見出し",
       {"テスト...\t", "", "見出し", "あいうえお", "かきくけこ", "さしすせそ", "", kUrl}, kUrl, 60},
      {"a short piece continues on the next line",
       Crlf({"<title>t</title><body>見出しです", "写真", "本文がここから始まります。"}), "見出しです",
       {"t\t", "", "見出しです", "写真本文がここから始まります。", "", kUrl}},
      {"line-breaking mark-up, paragraphs, the joke-news notice",
       "<title>t</title><body>見出しです<br>一行目<br />二行目の本文です。これは嘘ニュースです<p class=\"x\">三行目の本文です。",
       "見出しです", {"t\t", "", "見出しです", "一行目", "二行目の本文です。", "", "三行目の本文です。", "", kUrl}},
      {"a board page's advertisement is skipped",
       Crlf({"<title>t</title><body>スレッドの見出し", "[PR]広告の文章です[PR]本文の書き込みです。"}), "スレッドの見出し",
       {"t\t", "", "スレッドの見出し", "本文の書き込みです。", "", kUrl}, kUrl, 480, 10, true},
      {"a page without text shows nothing", Crlf({"<title>t</title><body><img src=\"a.png\">", "</body>"}), "見出し", {}},
      {"a browser's aborted navigation shows nothing", Crlf({"<title>t</title><body>見出し", "Navigation Aborted here"}), "見出し",
       {}},
      {"a status other than 200 shows the status", "<html>Not here</html>", "見出し", {kUrl, "", "404 Not Found"}, kUrl, 480,
       10, false, 404},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Pages are written in UTF-8 and passed through SJ before they reach the scanner, the same as
    // the headline.
    const std::string bytes = SJ(c.page);
    ArticleAnswer answer;
    answer.url = c.url;
    answer.headline = SJ(c.headline);
    answer.status = c.status;
    // Only a 404 gets the reason "Not Found"; every other case is a 200 with "OK".
    answer.reason = c.status == 404 ? "Not Found" : "OK";
    answer.bytes = bytes;
    // The yahoo flag follows the url alone, so only the case that overrides the url sets it.
    answer.yahoo = c.url.find("yahoo") != std::string::npos;
    ArticleScanOptions options;
    options.maxLineWidth = c.maxWidth;
    options.maxLines = c.maxLines;
    options.boardPage = c.board;
    const std::optional<std::string> text = ArticlePopupText(answer, options);
    // An empty expected list means no popup at all. If a popup does come back, its text is printed
    // with the failure.
    if (c.expected.empty()) {
      EXPECT_FALSE(text) << platform::SjisToUtf8(text.value_or(""));
      continue;
    }
    // ASSERT leaves the whole test, so any cases after a missing popup are not run.
    ASSERT_TRUE(text);
    EXPECT_EQ(Lines(*text), c.expected);
  }
}

TEST(ArticleText, ThePageIsReadInTheEncodingThatIsNotGarbage) {
  const QString article = QStringLiteral(u"<title>お知らせ</title><body>ひらがなとカタカナだけのおしらせです。"
                                         u"みなさんこんにちは。</body>");
  // A way of encoding the same article and the reading that ChooseReading must settle on for those
  // bytes.
  struct Reading {
    const char* what;
    QByteArray bytes;
    ArticleReading expected;
  };
  const Reading readings[] = {
      // Kana alone in EUC-JP look like Shift_JIS half-width katakana to the
      // automatic detection; the garbage check turns to the EUC-JP reading.
      {"EUC-JP that the detection cannot tell apart", QStringEncoder("EUC-JP")(article), ArticleReading::Euc},
      {"UTF-8, whose automatic reading is full of half-width katakana", article.toUtf8(), ArticleReading::Utf8},
      {"Shift_JIS", QByteArray::fromStdString(platform::QStringToSjis(article)), ArticleReading::Automatic},
      {"ISO-2022-JP", QStringEncoder("ISO-2022-JP")(article), ArticleReading::Automatic},
  };
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.what);
    const std::string bytes = r.bytes.toStdString();
    const ChosenReading chosen = ChooseReading(bytes);
    EXPECT_EQ(chosen.reading, r.expected);
    // Whatever reading is chosen, its Shift_JIS text must decode back to exactly the original
    // article.
    EXPECT_EQ(platform::SjisToQString(chosen.text), article);
    EXPECT_LT(GarbageCount(chosen.text), kGarbageLimit);
    // For the EUC-JP bytes, the plain conversion on its own must reach the garbage limit. That
    // shows the choice really depended on the garbage check.
    if (r.expected == ArticleReading::Euc) {
      EXPECT_GE(GarbageCount(ConvertToSjis(bytes)), kGarbageLimit);
    }
  }
}

TEST(ArticleText, PagesThatCannotBePreviewedShowNothing) {
  ArticleAnswer answer;
  answer.url = kUrl;
  answer.headline = SJ("見出し");
  // Over 100 KB of text once read.
  const std::string huge = SJ("<body>見出し\r\n") + std::string(200000, 'a');
  // Binary data under an article's name.
  std::string binary = "\x89PNG\r\n\x1a\n";
  // The explicit length of 8 keeps the NUL bytes; without it the literal would end at its first
  // character and add nothing.
  binary += std::string("\0\0\0\rIHDR", 8) + SJ("見出し") + std::string(64, '\x01');
  for (const std::string& bytes : {huge, binary}) {
    answer.bytes = bytes;
    // The default scan options are used, so only the size and the content stop these popups.
    EXPECT_FALSE(ArticlePopupText(answer, {}));
  }
}

TEST(ArticleText, ThePopupDecodesEntitiesAndMarksItsTitleLine) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a&lt;b&gt;c", "a<b>c"},
      {"&laquo;x&raquo; &lsaquo;y&rsaquo;", "<x> <y>"},
      {"&QUOT;q&quot; &AMP;amp; &amp;lt;", "\"q\" &amp; &lt;"},
      {"a&nbsp;b%20c%2Fd%2fe", "a b c/d/e"},
      {"x&acute;", "x´"},
      {"line<BR>next", "line\r\nnext"},
      {"&#12354;&#x3044;", "あい"},
  };
  // Each input goes through SJ, is decoded, and is read back as UTF-8. Upper-case &QUOT; and &AMP;
  // decode too, but "&amp;lt;" decodes just once, to "&lt;".
  for (const auto& c : cases) EXPECT_EQ(platform::SjisToUtf8(DecodePopupEntities(SJ(c.in))), c.out) << c.in;

  // Five lines: the title, a blank, the body, a blank and the url. The title line is marked by its
  // trailing tab, and the tab is not kept in its text.
  const std::vector<PopupLine> lines = PopupLines(SJ("題名\t\r\n\r\n本文\r\n\r\nhttp://x/"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].title);
  EXPECT_EQ(lines[0].text, SJ("題名"));
  EXPECT_FALSE(lines[2].title);
  EXPECT_EQ(lines[4].text, "http://x/");
}

}  // namespace
}  // namespace lumetra
