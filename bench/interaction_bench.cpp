// The read-ahead's work on one fetched article: choosing the page's reading
// (three conversions and the garbage count) for the largest page it still
// previews (100 KB; a longer automatic reading is refused at once), and the
// text scan of a 300 KB article from the title to the last line when neither
// the line limit nor an end mark stops it early (the worst case).
#include <benchmark/benchmark.h>

#include <string>

#include "interaction/article_text.h"
#include "platform/sjis_text.h"

namespace {

using namespace lumetra;

constexpr const char* kParagraphs[] = {
    "気象庁によりますと、強い冬型の気圧配置の影響で、北日本の日本海側を中心に大雪となるおそれがあります。"
    "車の運転や路面の凍結に十分注意するよう呼びかけています。",
    "東京株式市場では、円安を背景に輸出関連の銘柄に買い注文が広がり、日経平均株価は一時３００円以上値上がりしました。",
    "政府は、物価高への対応策として、低所得の世帯に一律の給付金を支給する方針を固めました。",
    "市の教育委員会は、小中学校の給食費を来年４月から無償化すると発表しました。対象は約１万２千人です。",
};

constexpr const char* kHeadline = "北日本の日本海側で大雪のおそれ";

// A news article page in UTF-8 of about `size` bytes: navigation links (the
// headline among them), scripts, comments, then the article's paragraphs.
std::string ArticlePageUtf8(size_t size) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>北日本で大雪のおそれ | ニュース速報</title>\n"
      "<script>var tracking = {id: 12345, page: \"article\"};</script>\n</head>\n<body>\n<ul class=\"nav\">\n";
  for (int i = 0; i < 40; ++i)
    page += "<li><a href=\"/articles/" + std::to_string(i) + ".html\">" + (i == 7 ? kHeadline : "その他のニュース") +
            "</a></li>\n";
  page += "</ul>\n<!-- 広告 -->\n<article>\n<h1>" + std::string(kHeadline) + "</h1>\n";
  for (int i = 0; page.size() < size; ++i) {
    page += "<p>" + std::string(kParagraphs[i % 4]) + "</p>\n";
    if (i % 10 == 0) page += "<script>render(" + std::to_string(i) + ");</script><!-- 段落 " + std::to_string(i) + " -->\n";
    if (i % 7 == 0) page += "<div class=\"photo\"><img src=\"/p/" + std::to_string(i) + ".jpg\" alt=\"写真\"><br>写真説明</div>\n";
  }
  return page + "</article>\n</body>\n</html>\n";
}

void BM_ChooseReading100KB(benchmark::State& state) {
  const std::string page = ArticlePageUtf8(100 * 1000);
  for (auto _ : state) benchmark::DoNotOptimize(ChooseReading(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ChooseReading100KB)->Unit(benchmark::kMillisecond);

void BM_TextScan300KB(benchmark::State& state) {
  const std::string page = platform::Utf8ToSjis(ArticlePageUtf8(300 * 1024));
  const std::string headline = platform::Utf8ToSjis(kHeadline);
  ArticleScanOptions options;
  options.maxLines = 1 << 20;  // read to the end
  size_t lines = 0;
  for (auto _ : state) {
    const std::string title = ArticleTitle(page);
    const std::string_view article = LocateArticle(page, headline, false);
    const std::vector<std::string> text = ScanArticleText(MarkupToBreaks(article), options);
    lines = text.size();
    benchmark::DoNotOptimize(title);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TextScan300KB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
