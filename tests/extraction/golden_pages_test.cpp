// Every page fixture parsed with every kind of definition, compared with the
// recorded results in golden/: the rows and link of each ticker line, the
// history lines, the background list and a noted redirection. A change of
// the scanner that moves any headline of any fixture shows here.
//
// After an intended change of behaviour, rewrite the records with
//   LUMETRA_WRITE_GOLDEN=1 build/tests/extraction_tests --gtest_filter='GoldenPages*'
// and read the diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "extraction_fixture.h"
#include "iconv_reference.h"
#include "encodings/encodings.h"
#include "extraction/extraction_hooks.h"

namespace lumetra::test {
namespace {

namespace fs = std::filesystem;

const fs::path kPages = fs::path(LUMETRA_SOURCE_DIR) / "tests/extraction/pages";
const fs::path kGolden = fs::path(LUMETRA_SOURCE_DIR) / "tests/extraction/golden";
// Passed as the last argument of every ParseDefinition call here. The "sponsored on the partner"
// kind uses an address on a host ending in the same name.
const char kPartnerHost[] = "news.partner.lumetra.example";

// One way of defining a page. `encoding` chooses how a fixture's UTF-8 is converted.
// `announcement` writes the announcement file instead of adding a definition. `background` parses
// in the background and records its list. `weather` installs CellsPerTable for the parse.
struct Kind {
  std::string name;
  std::function<void(NewsDefinition&)> edit;
  int encoding = kEncodingShiftJis;
  std::string url = "http://news.example.jp/top/index.html";
  bool background = false;
  bool announcement = false;
  bool weather = false;
};

// A weather walk that reads every line as forecast: the cells of each table
// become one headline when the table closes, and the rest at the end.
class CellsPerTable : public WeatherWalk {
 public:
  // Clears cells left by an earlier parse, since one walk instance could be reused.
  void Begin(WeatherParse&) override { cells.clear(); }
  // The first line of any kind switches the parse inside the area and accepts short text. Every
  // line after that counts as forecast. A line containing "/table>" ends the section and emits the
  // cells gathered so far, so each table gives one headline.
  void Line(WeatherParse& parse, const std::string& lower) override {
    if (parse.AreaState() != ParseArea::Inside) {
      parse.SetAcceptShort(true);
      parse.SetAreaState(ParseArea::Inside);
    }
    if (lower.find("/table>") != std::string::npos) {
      parse.SetAreaState(ParseArea::SectionEnded);
      Flush(parse);
    }
  }
  // Keeps only the first three rows of each cell, joined with "/". The rows must hold at least
  // three entries.
  void Cell(WeatherParse&, const HeadlineRows& rows) override { cells.push_back(rows[0] + "/" + rows[1] + "/" + rows[2]); }
  bool TdOnly(const WeatherParse&) const override { return true; }
  bool TakePictureText(const WeatherParse&) const override { return true; }
  // Emits the cells after the last closing table tag, or of a table never closed.
  void Finish(WeatherParse& parse) override { Flush(parse); }
  // Each cell is followed by a blank, giving for example "a/b/c d/e/f ". No cells means no
  // headline.
  void Flush(WeatherParse& parse) {
    std::string joined;
    for (const std::string& c : cells) joined += c + " ";
    cells.clear();
    if (!joined.empty()) parse.EmitHeadline(joined);
  }
  std::vector<std::string> cells;
};

// The order and names matter. A later kind whose result matches an earlier one is recorded as
// "same as" that name. Reordering or renaming kinds therefore changes the golden files.
std::vector<Kind> Kinds() {
  std::vector<Kind> kinds;
  auto add = [&](std::string name, std::function<void(NewsDefinition&)> edit) {
    kinds.push_back({std::move(name), std::move(edit)});
  };
  add("links", {});
  kinds.push_back({"links in UTF-8", {}, kEncodingUtf8});
  kinds.push_back({"links in EUC-JP", {}, kEncodingEucJp});
  kinds.push_back({"links in the background", {}, kEncodingShiftJis, "http://news.example.jp/top/", true});
  kinds.push_back({"announcement", {}, kEncodingShiftJis, "", false, true});
  add("markers", [](NewsDefinition& d) {
    SetFieldText(d.StartMarker, SJ("once 主要ニュース or 続報 or <div id=\"news\"> or <table"));
    SetFieldText(d.EndMarker, SJ("ここまで or </div> or </table>"));
  });
  add("markers once at the end", [](NewsDefinition& d) {
    SetFieldText(d.StartMarker, SJ("<a"));
    SetFieldText(d.EndMarker, SJ("once ここまで"));
  });
  const std::pair<int, int> tags[] = {{1, 1}, {2, 2},  {3, 4},   {4, 6},  {5, 7},  {6, 8},  {7, 3},
                                      {8, 10}, {9, 11}, {10, 3}, {11, 13}, {12, 14}, {0, 5}, {0, 12}};
  // Each start and end tag pair is named by its tag texts, so a record shows which tags it used.
  for (auto [start, end] : tags)
    add("tags " + platform::SjisToUtf8(StartTagText(start)) + " " + platform::SjisToUtf8(EndTagText(end)),
        [start = start, end = end](NewsDefinition& d) {
          d.StartTag = static_cast<uint8_t>(start);
          d.EndTag = static_cast<uint8_t>(end);
        });
  add("min chars 20", [](NewsDefinition& d) { d.MinChars = 20; });
  add("feed", [](NewsDefinition& d) { d.Rss = 1; });
  add("feed with start tag <li>", [](NewsDefinition& d) {
    d.Rss = 1;
    d.StartTag = 6;
  });
  for (int count : {0, 1, 2, 3})
    add("table across, " + std::to_string(count) + " cells", [count](NewsDefinition& d) {
      d.TableMode = 1;
      d.TableCellsX = static_cast<uint8_t>(count);
    });
  for (int count : {2, 3})
    add("table down, " + std::to_string(count) + " cells", [count](NewsDefinition& d) {
      d.TableMode = 2;
      d.TableCellsY = static_cast<uint8_t>(count);
    });
  add("table across, 2 cells, end tag </td>", [](NewsDefinition& d) {
    d.TableMode = 1;
    d.TableCellsX = 2;
    d.EndTag = 4;
  });
  add("board", [](NewsDefinition& d) { d.BoardMode = 1; });
  kinds.push_back({"sponsored on the partner", [](NewsDefinition& d) { d.Sponsor = 5; }, kEncodingShiftJis,
                   "http://www.partner.lumetra.example/top/index.html"});
  kinds.push_back({"ranking site", {}, kEncodingShiftJis, "http://www.oricon.example.jp/rank/index.html"});
  Kind weather{"weather", [](NewsDefinition& d) {
                 d.Category = kCategoryWeather;
                 d.EndTag = 5;
               }};
  weather.weather = true;
  kinds.push_back(weather);
  return kinds;
}

// Pages made by the test itself: hostile ones, from fixed seeds.
std::string MarkupSoup(size_t n, unsigned seed) {
  static const char* const pieces[] = {"<a href=\"", "<a ", "\">", "</a>", "<!--", "-->", "<table", "</table>", "<td",
                                       "</td>", "</tr>", "<item", "</item>", "<title>", "<description>", "&#", "&#x",
                                       "12354;", "&amp;", "<br>", " href=", "'", "\"", "<", ">", "\n", "\r",
                                       "\x82\xa0", "\x82", "text", "<![CDATA[", "]]>", "rdf:about=\"", "<base href=",
                                       "headline words ", "\x8c\xa9\x8f\x6f\x82\xb5", "</description>", "/rdf:"};
  std::mt19937 rng(seed);
  std::string out;
  while (out.size() < n) out += pieces[rng() % (sizeof pieces / sizeof *pieces)];
  return out;
}

// Uses the low byte of each draw. A fixed seed again keeps the 16 << 10 = 16384 bytes the same on
// every run.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xFF);
  return out;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A fixture file fills only `utf8`. A generated page fills only `bytes`, which Record writes
// unconverted.
struct Page {
  std::string name;
  std::string utf8;   // converted to the kind's encoding
  std::string bytes;  // or written as they are
};

// Files are sorted so pages, and the records written for them, come in the same order on every
// system. The four generated pages follow the fixture files.
std::vector<Page> Pages() {
  std::vector<Page> pages;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kPages)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    pages.push_back({file.filename().string(), text.str(), {}});
  }
  pages.push_back({"hostile-soup", {}, MarkupSoup(12 << 10, 1)});
  pages.push_back({"hostile-soup-2", {}, MarkupSoup(12 << 10, 2)});
  pages.push_back({"hostile-random", {}, RandomBytes(16 << 10, 3)});
  // An anchor is left unclosed before a long body. A quoted href is never closed, nor is a
  // comment, and several tables are left open. A last headline comes after all of them.
  pages.push_back({"hostile-unclosed", {},
                   SJ("<a href=\"x.html\">見出しが閉じられないまま\n" + Repeat("長い本文が続きます", 300) +
                      "\n<a href=\"never closed\n" + Repeat("<p>text</p>\n", 5) + "<!-- comment that never ends\n" +
                      Repeat("<a href=\"x\">hidden headline text</a>\n", 3) + Repeat("<table><tr><td>", 5) + "\n<a href=\"y.html\">表の後ろの見出しです</a>\n")});
  return pages;
}

class GoldenPages : public ExtractionTest {
 protected:
  // What one parse of `page` as `kind` put on bar 0.
  std::string Record(const Page& page, const Kind& kind) {
    // Clears every bar, so each kind starts from the same state.
    for (int bar = 0; bar < kBarSlots; ++bar) barHeadlines(bar) = BarHeadlines();
    std::string bytes = page.bytes;
    if (bytes.empty())
      bytes = kind.encoding == kEncodingUtf8 ? page.utf8 : Encode(kind.encoding == kEncodingEucJp ? "EUC-JP" : "CP932", page.utf8);
    int index = -1;
    // An announcement has no definition, so its bytes go to the announcement file in the data
    // folder and the index stays -1.
    if (kind.announcement) {
      WriteFile(folder / kAnnouncementFile, bytes);
    } else {
      index = AddDefinition(kind.url, [&](NewsDefinition& d) {
        d.Encoding = static_cast<uint8_t>(kind.encoding);
        if (kind.edit) kind.edit(d);
      });
      WriteCache(index, bytes);
    }
    // The walk lives on this stack frame, so it is unset right after the parse. Otherwise the hook
    // would keep pointing at a destroyed object.
    CellsPerTable walk;
    if (kind.weather) SetWeatherWalk(&walk);
    const bool found = ParseWithPartner(index, kind.background);
    SetWeatherWalk(nullptr);

    // The header line names the kind and adds "(none)" when the parse returned false.
    std::string out = "== " + kind.name + (found ? "" : " (none)") + "\n";
    const BarHeadlines& b = barHeadlines(0);
    auto rows = [](const HeadlineRows& r) {
      std::string text;
      for (size_t i = 0; i < r.size(); ++i) text += (i ? " | " : "") + platform::SjisToUtf8(r[i]);
      return text;
    };
    if (kind.background) {
      for (const ListedHeadline& h : b.Background) out += rows(h.Rows) + "\t" + h.Address + "\n";
    } else {
      // Skips the first and last ticker lines, the title and the run-out, as Headlines does.
      for (size_t i = 1; i + 1 < b.LineRows.size(); ++i) out += rows(b.LineRows[i]) + "\t" + b.Links[i] + "\n";
    }
    for (const std::string& line : b.LastHistoryLines) {
      // The day the line was made is left out.
      const size_t tab = line.find('\t');
      out += "history: " + platform::SjisToUtf8(tab == std::string::npos ? line : line.substr(tab + 1)) + "\n";
    }
    if (!b.NotedRedirect.empty()) out += "redirect: " + b.NotedRedirect + "\n";
    return out;
  }

  bool ParseWithPartner(int index, bool background) {
    return ParseDefinition(0, index, background, false, kPartnerHost);
  }
};

TEST_F(GoldenPages, EveryFixtureWithEveryKindOfDefinitionGivesTheRecordedHeadlines) {
  const bool write = std::getenv("LUMETRA_WRITE_GOLDEN") != nullptr;
  const std::vector<Kind> kinds = Kinds();
  const std::vector<Page> pages = Pages();
  // The four generated pages count here, so at least eleven fixture files must be present.
  ASSERT_GE(pages.size(), 15u);
  if (write) fs::create_directories(kGolden);
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    // A kind that gives what an earlier kind gave is written as a reference.
    std::string record;
    std::vector<std::pair<std::string, std::string>> seen;
    for (const Kind& kind : kinds) {
      std::string result = Record(page, kind);
      // The header always ends in a newline, so `body` points just past it. Only the lines after
      // it are compared between kinds.
      const size_t body = result.find('\n') + 1;
      std::string same;
      for (const auto& [name, earlier] : seen)
        if (earlier == result.substr(body)) {
          same = name;
          break;
        }
      if (!same.empty()) {
        // The reference keeps the header without its newline, so a "(none)" mark stays visible.
        record += result.substr(0, body - 1) + ": same as " + same + "\n";
      } else {
        seen.emplace_back(kind.name, result.substr(body));
        record += result;
      }
    }
    const fs::path file = kGolden / (page.name + ".txt");
    // In write mode the record replaces the golden file and comparison is skipped.
    if (write) {
      std::ofstream(file, std::ios::binary) << record;
      continue;
    }
    std::ifstream in(file, std::ios::binary);
    // A page with no golden file fails here with the command that writes it.
    ASSERT_TRUE(in) << "no record " << file << " (write it with LUMETRA_WRITE_GOLDEN=1)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(record, expected.str());
  }
}

}  // namespace
}  // namespace lumetra::test
