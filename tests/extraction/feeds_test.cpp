// RSS 1.0 (RDF) and RSS 2.0 feeds, each written in Shift_JIS, EUC-JP and
// UTF-8: one headline per item, its text from title and description.
#include <gtest/gtest.h>

#include "extraction_fixture.h"
#include "iconv_reference.h"
#include "encodings/encodings.h"

namespace lumetra::test {
namespace {

struct FeedCase {
  const char* name;
  std::string feed;  // UTF-8
  std::vector<Shown> expected;
};

// Maps an encoding constant to the charset name written into the XML declaration. Any value other
// than Shift_JIS or EUC-JP gives "UTF-8".
const char* CharsetName(int encoding) {
  return encoding == kEncodingShiftJis ? "Shift_JIS" : encoding == kEncodingEucJp ? "EUC-JP" : "UTF-8";
}

// Builds an RSS 1.0 document around `items`. The channel has its own title, link and description,
// and the items come after </channel>. No expectation contains the channel's text, so none of it
// may become a headline. The declared charset matches the bytes Check writes.
std::string Rdf(int encoding, const std::string& items) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + CharsetName(encoding) +
         "\"?>\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\"\n"
         "  xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
         "<channel rdf:about=\"http://news.example.jp/\">\n<title>チャンネルの題名は見出しではありません</title>\n"
         "<link>http://news.example.jp/</link>\n<description>チャンネルの説明です</description>\n"
         "<items><rdf:Seq><rdf:li rdf:resource=\"http://news.example.jp/1\"/></rdf:Seq></items>\n</channel>\n" +
         items + "</rdf:RDF>\n";
}

// Builds an RSS 2.0 document with the items inside <channel>, after the channel's title, link,
// atom:link and description. None of those may appear in the expected headlines, including the
// atom:link href.
std::string Rss2(int encoding, const std::string& items) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + CharsetName(encoding) +
         "\"?>\n<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\">\n<channel>\n"
         "<title>チャンネルの題名は見出しではありません</title>\n<link>http://news.example.jp/</link>\n"
         "<atom:link href=\"http://news.example.jp/rss.xml\" rel=\"self\" type=\"application/rss+xml\"/>\n"
         "<description>チャンネルの説明です</description>\n" +
         items + "</channel>\n</rss>\n";
}

class Feeds : public ExtractionTest {
 protected:
  // Runs one feed through all three encodings. It builds the UTF-8 text, turns it into that
  // encoding's bytes and parses it as a new definition on bar 0. One UTF-8 expectation list must
  // then hold for every encoding. SCOPED_TRACE names the case and charset in any failure.
  void Check(const std::function<std::string(int)>& feed, const std::vector<Shown>& expected, const char* name) {
    for (int encoding : {kEncodingShiftJis, kEncodingEucJp, kEncodingUtf8}) {
      SCOPED_TRACE(std::string(name) + " in " + CharsetName(encoding));
      const std::string utf8 = feed(encoding);
      // UTF-8 is written as it stands. The other two encodings are converted from the UTF-8 text
      // with Encode.
      const std::string bytes = encoding == kEncodingUtf8 ? utf8 : Encode(encoding == 1 ? "EUC-JP" : "CP932", utf8);
      // Clears bar 0 so nothing from the previous encoding's parse is left on it.
      barHeadlines(0) = BarHeadlines();
      EXPECT_EQ(ParsePage(bytes,
                          [&](NewsDefinition& d) {
                            // Rss is set to 1 and Encoding to the loop's encoding, the same one
                            // named in the XML declaration. The /rss/index.rdf address is the base
                            // for relative links.
                            d.Rss = 1;
                            d.Encoding = static_cast<uint8_t>(encoding);
                          },
                          "http://news.example.jp/rss/index.rdf"),
                expected);
    }
  }
};

TEST_F(Feeds, RdfItems) {
  Check([](int e) {
    return Rdf(e,
               "<item rdf:about=\"http://news.example.jp/1\">\n<title>RDFの記事の題名です</title>\n"
               "<link>http://news.example.jp/1</link>\n<dc:subject>政治</dc:subject>\n</item>\n"
               "<item rdf:about=\"http://news.example.jp/2\">\n<title>リンク要素のない記事の題名</title>\n</item>\n"
               "<item rdf:about=\"3.html\"><title>一行に書かれた相対アドレスの記事</title></item>\n");
  },
        {{"RDFの記事の題名です", "http://news.example.jp/1"},
         {"リンク要素のない記事の題名", "http://news.example.jp/2"},
         {"一行に書かれた相対アドレスの記事", "http://news.example.jp/rss/3.html"}},
        "RDF");
}

// An empty description adds nothing, and a description equal to the title is not repeated.
// Otherwise title and description are joined by a blank, and pubDate is left out. An attribute on
// <title> doesn't hide it, and CDATA is unwrapped. "&amp;amp;" ends as a single "&", and quotes
// and apostrophes stay as written.
TEST_F(Feeds, Rss2Items) {
  Check([](int e) {
    return Rss2(e,
                "<item>\n<title>空の説明の記事の題名です</title>\n<link>http://news.example.jp/a</link>\n"
                "<description></description>\n</item>\n"
                "<item>\n<title>題名と説明が同じ記事です</title>\n<link>http://news.example.jp/b</link>\n"
                "<description>題名と説明が同じ記事です</description>\n</item>\n"
                "<item>\n<title>題名の部分</title>\n<link>http://news.example.jp/c</link>\n"
                "<description>説明の部分が続きます</description>\n<pubDate>Mon, 01 Jan 2024 00:00:00 +0900</pubDate>\n</item>\n"
                "<item>\n<title type=\"text\">属性の付いた題名の記事です</title>\n<link>http://news.example.jp/d</link>\n</item>\n"
                "<item><title><![CDATA[CDATAの中の題名の記事です]]></title><link>http://news.example.jp/e</link></item>\n"
                "<item><title>A&amp;amp;B 二重に書かれた参照の記事</title><link>http://news.example.jp/f</link></item>\n"
                "<item><title>Tom's \"quoted\" 記事の題名</title><link>http://news.example.jp/g</link></item>\n");
  },
        {{"空の説明の記事の題名です", "http://news.example.jp/a"},
         {"題名と説明が同じ記事です", "http://news.example.jp/b"},
         {"題名の部分 説明の部分が続きます", "http://news.example.jp/c"},
         {"属性の付いた題名の記事です", "http://news.example.jp/d"},
         {"CDATAの中の題名の記事です", "http://news.example.jp/e"},
         {"A&B 二重に書かれた参照の記事", "http://news.example.jp/f"},
         {"Tom's \"quoted\" 記事の題名", "http://news.example.jp/g"}},
        "RSS 2.0");
}

// Comments before, inside and after an item don't stop it from being read. The expectations also
// take the item written inside a multi-line comment as a headline.
TEST_F(Feeds, CommentsAroundItemsDoNotHideThem) {
  Check([](int e) {
    return Rss2(e,
                "<!-- 記事の一覧の始まり -->\n<!-- 一つ目 --><item>\n<title>コメントの後ろの記事の題名</title>\n"
                "<link>http://news.example.jp/1</link>\n<!-- 項目の中のコメント -->\n</item><!-- 一つ目の終わり -->\n"
                "<!--\n<item><title>コメントの中で始まる記事</title><link>http://news.example.jp/2</link></item>\n-->\n");
  },
        {{"コメントの後ろの記事の題名", "http://news.example.jp/1"},
         {"コメントの中で始まる記事", "http://news.example.jp/2"}},
        "comments");
}

// Markup in a CDATA description is stripped to its text. The anchor inside it doesn't replace the
// item's link, and the <img> leaves nothing. Escaped markup is unescaped, then stripped, and <br
// /> becomes a blank. An escaped "<" in a title stays a plain "<". The line break and indent
// inside the last CDATA collapse to one blank.
TEST_F(Feeds, MarkupInTitlesAndDescriptionsBecomesPlainText) {
  Check([](int e) {
    return Rss2(e,
                "<item>\n<title>CDATAの説明を持つ記事</title>\n<link>http://news.example.jp/h1</link>\n"
                "<description><![CDATA[<p>段落の<b>太字</b>と<a href=\"http://ad.example.jp/x\">中のリンク</a>です。</p>"
                "<img src=\"x.png\"/>]]></description>\n</item>\n"
                "<item>\n<title>エスケープされた説明の記事</title>\n<link>http://news.example.jp/h2</link>\n"
                "<description>&lt;p&gt;エスケープされた&lt;br /&gt;段落&amp;amp;記号&lt;/p&gt;</description>\n</item>\n"
                "<item>\n<title>A &lt; B の比べ方の記事</title>\n<link>http://news.example.jp/h3</link>\n"
                "<description><![CDATA[\n<p>改行を含む\n   CDATAの説明</p>\n]]></description>\n</item>\n");
  },
        {{"CDATAの説明を持つ記事 段落の太字と中のリンクです。", "http://news.example.jp/h1"},
         {"エスケープされた説明の記事 エスケープされた 段落&記号", "http://news.example.jp/h2"},
         {"A < B の比べ方の記事 改行を含む CDATAの説明", "http://news.example.jp/h3"}},
        "markup");
}

// A description spread over lines is joined with blanks, and its inner <a> supplies neither text
// breaks nor the link. The item titled 短い gives no headline. A self-closed <description/> adds
// nothing. The unclosed item and description stop at the next <item>, and that item is still read
// on its own.
TEST_F(Feeds, EachItemKeepsItsOwnTextAndLink) {
  Check([](int e) {
    return Rss2(e,
                "<item>\n<title>複数行にわたる説明の記事</title>\n<description>一行目の説明文で\n"
                "<a href=\"http://other.example.jp/inside\">説明の中のリンク</a>\n三行目の説明文です</description>\n"
                "<link>http://news.example.jp/m1</link>\n</item>\n"
                "<item>\n<title>短い</title>\n<link>http://news.example.jp/m2</link>\n</item>\n"
                "<item>\n<title>説明が空の次の記事です</title>\n<link>http://news.example.jp/m3</link>\n<description/>\n</item>\n"
                "<item>\n<title>閉じられない記事の題名です</title>\n<link>http://news.example.jp/m4</link>\n"
                "<description>閉じられない説明\n"
                "<item>\n<title>閉じられない記事の次の記事です</title>\n<link>http://news.example.jp/m5</link>\n</item>\n");
  },
        {{"複数行にわたる説明の記事 一行目の説明文で 説明の中のリンク 三行目の説明文です", "http://news.example.jp/m1"},
         {"説明が空の次の記事です", "http://news.example.jp/m3"},
         {"閉じられない記事の題名です 閉じられない説明", "http://news.example.jp/m4"},
         {"閉じられない記事の次の記事です", "http://news.example.jp/m5"}},
        "item boundaries");
  // RSS 1.0: the item's <link>, else its rdf:about, whatever comes first.
  Check([](int e) {
    // <link> wins even when it comes after the description's anchor. Without it, rdf:about is
    // used. An escaped anchor in a description gives only its text, never its href.
    return Rdf(e,
               "<item rdf:about=\"http://news.example.jp/about1\">\n<title>リンクが後ろにある記事です</title>\n"
               "<description>説明の中の<a href=\"http://other.example.jp/\">リンク</a></description>\n"
               "<link>http://news.example.jp/link1</link>\n</item>\n"
               "<item rdf:about=\"http://news.example.jp/about2\">\n<title>リンク要素がない記事です</title>\n"
               "<description>&lt;a href=&quot;http://other.example.jp/2&quot;&gt;説明だけ&lt;/a&gt;</description>\n</item>\n");
  },
        {{"リンクが後ろにある記事です 説明の中のリンク", "http://news.example.jp/link1"},
         {"リンク要素がない記事です 説明だけ", "http://news.example.jp/about2"}},
        "RDF links");
}

// Builds an Atom 1.0 feed whose own title, alternate link and id come before the entries. None of
// them may become a headline.
std::string Atom(int encoding, const std::string& entries) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + CharsetName(encoding) +
         "\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n<title>フィードの題名は見出しではありません</title>\n"
         "<link href=\"http://news.example.jp/\" rel=\"alternate\"/>\n<id>tag:news.example.jp,2024:feed</id>\n" +
         entries + "</feed>\n";
}

TEST_F(Feeds, AtomEntries) {
  Check([](int e) {
    return Atom(e,
                "<entry>\n<title type=\"html\">&lt;b&gt;HTMLの題名&lt;/b&gt;の記事です</title>\n"
                "<link rel=\"edit\" href=\"http://news.example.jp/edit/1\"/>\n"
                "<link rel=\"alternate\" type=\"text/html\" href=\"http://news.example.jp/a1\"/>\n"
                "<link rel=\"enclosure\" href=\"http://news.example.jp/a1.mp3\"/>\n"
                "<id>tag:news.example.jp,2024:1</id>\n<summary>要約の文章です</summary>\n</entry>\n"
                "<entry>\n<title type=\"text\">関係の書かれないリンクの記事です</title>\n<link href=\"/a2\"/>\n"
                "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>本文の<em>強調</em>です</p></div>"
                "</content>\n</entry>\n");
  },
        {{"HTMLの題名の記事です 要約の文章です", "http://news.example.jp/a1"},
         {"関係の書かれないリンクの記事です 本文の強調です", "http://news.example.jp/a2"}},
        "Atom 1.0");
  // An Atom 0.3 feed in its own namespace, with escaped-mode title and content. The content's
  // escaped <p> is unescaped and stripped, and its text follows the title.
  Check([](int e) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + CharsetName(e) +
           "\"?>\n<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\">\n<entry>\n"
           "<title mode=\"escaped\" type=\"text/html\">Atom 0.3 の記事の題名です</title>\n"
           "<link rel=\"alternate\" type=\"text/html\" href=\"http://news.example.jp/old/1\"/>\n"
           "<issued>2004-01-01T00:00:00+09:00</issued>\n"
           "<content type=\"text/html\" mode=\"escaped\">&lt;p&gt;古い形式の本文&lt;/p&gt;</content>\n</entry>\n</feed>\n";
  },
        {{"Atom 0.3 の記事の題名です 古い形式の本文", "http://news.example.jp/old/1"}}, "Atom 0.3");
}

}  // namespace
}  // namespace lumetra::test
