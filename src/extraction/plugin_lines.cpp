// A plug-in's result without further analysis: every line one headline,
// linked to the plug-in's "openurl" or the definition's address.
#include "extraction/extraction_hooks.h"
#include "extraction/page_parser.h"
#include "extraction/page_scanner.h"
#include "extraction/parse_definition.h"
#include "platform/fixed_text.h"

namespace lumetra {

// Each CRLF-separated line, trimmed, is one headline candidate, a final line without CRLF
// included; every headline shares the plug-in's openUrl or, failing that, the definition's trimmed
// Url, and at most kMaxParseSteps lines are read.
ParseOutcome RunPluginLines(const ParseRun& run, const PluginOutput& plugin) {
  ParseOutcome out;
  const RowSplitOptions options = SplitOptionsFor(run);
  const std::string address =
      plugin.openUrl.empty() ? std::string(Trimmed(FieldText(run.definition.Url))) : plugin.openUrl;
  const int today = TodayDayNumber();
  std::string_view rest = plugin.text;
  while (!rest.empty() && out.linesRead < kMaxParseSteps) {
    size_t end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    ++out.linesRead;
    HeadlineRows rows{std::string(Trimmed(line)), {}, {}};
    // Empty lines and lines RowSplit rejects never reach AddHeadline; only foreground parses of a
    // real definition record history lines.
    if (rows[0].empty() || !RowSplit(rows, options)) continue;
    HeadlineResult r = AddHeadline(run.bar, run.background, run.index, run.definition, rows, address, run.keywordCheck);
    if (!r.accepted) continue;
    ++out.produced;
    if (!run.background && run.index >= 0)
      out.historyLines.push_back(HistoryLine(today, {}, r.keywordMatched, r.historyText, r.address));
  }
  return out;
}

}  // namespace lumetra
