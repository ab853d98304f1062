#pragma once
// The page parser behind ParseDefinition (its scanner: page_scanner.h).
// Internal to the extraction library; ParseDefinition prepares the bar and
// the history.
#include <optional>
#include <string>
#include <vector>

#include "definitions/news_definition.h"
#include "extraction/cache_lines.h"
#include "extraction/table_cells.h"

namespace lumetra {

struct ParseRun {
  int bar = 0;
  int index = 0;  // negative: the announcement file
  NewsDefinition definition{};
  bool background = false;
  bool keywordCheck = false;
  // Plug-in analysis: the text that opens the headline area instead of the
  // start marker.
  std::optional<std::string> areaStart;
  // The host of the sponsoring partner's main frame, as the fetcher found
  // it; it replaces the host in the links of sponsored partner pages.
  std::string partnerHost;
};

struct ParseOutcome {
  int produced = 0;                       // headlines accepted
  std::vector<std::string> historyLines;  // foreground parses of a definition
  bool stopped = false;                   // the program or the bar is closing
  int linesRead = 0;
  std::string redirect;                   // a redirection written into the page
};

ParseOutcome RunPageParser(const ParseRun& run, CacheLines& lines);

struct PluginOutput;
// A plug-in's result without further analysis: every line one headline.
ParseOutcome RunPluginLines(const ParseRun& run, const PluginOutput& plugin);

// The bar's AcceptShort flag and table state.
bool& barAcceptShort(int bar);
TableState& barTable(int bar);

}  // namespace lumetra
