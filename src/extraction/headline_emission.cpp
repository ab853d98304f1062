// A finished headline: stored as a table cell, handed to the weather walk,
// or cleaned up, held back when too short (its text and address carried to
// the next one) and emitted with AddHeadline and its history line.
#include "extraction/page_scanner.h"

#include "extraction/parse_definition.h"
#include "platform/sjis_text.h"
#include "retrieval/http_check.h"  // the partner's domain

namespace lumetra {

namespace {
constexpr int kStartTagBr = 10;
}  // namespace

void PageScanner::Complete(size_t resume) {
  HeadlineRows rows = rows_;
  std::string address = address_;
  const bool cell = cell_;
  DropHeadline();
  cur_ = resume;
  lineResume_ = resume;
  for (std::string& r : rows) TrimInPlace(r);
  if (cell) {
    StoreCell(rows, address);
  } else if (weather_) {
    RowSplitOptions o = split_;
    o.acceptShort = true;
    if (RowSplit(rows, o)) weatherWalk()->Cell(*this, rows);
  } else {
    Emit(rows, address);
  }
  Step();
}

bool PageScanner::Unwanted(const HeadlineRows& rows, const std::string& address) const {
  for (const std::string& r : rows)
    if (SjisContainsNoCase(r, "mailto:")) return true;
  if (SjisContainsNoCase(address, "mailto:")) return true;
  if (def_.StartTag == kStartTagBr) {
    static const std::string bookmark = SJ("ブックマーク");
    for (const std::string& r : rows)
      if (r.find(bookmark) != std::string::npos) return true;
  }
  return false;
}

void PageScanner::Emit(HeadlineRows rows, std::string address) {
  if (Unwanted(rows, address)) return;
  if (rss_ && rows[1] == address) rows[1].clear();
  ReplacePartnerHost(address);

  HeadlineRows shown = rows;
  RowSplitOptions o = split_;
  o.acceptShort = acceptShort_;
  if (!RowSplit(shown, o)) {
    // A feed item is whole in itself: nothing of it joins the next one.
    if (rss_) return;
    // Too short: remembered, and carried into the next headline.
    pendingAddress_ = address;
    carried_ = std::string(Trimmed(rows[0] + rows[1] + rows[2]));
    hasPending_ = true;
    return;
  }
  if (hasPending_) {
    if (!weather_ && !board_ && address.empty()) address = pendingAddress_;
    if (board_ && address.find('#') != std::string::npos) address = pendingAddress_;
    hasPending_ = false;
    pendingAddress_.clear();
  }
  Add(shown, address);
}

void PageScanner::ReplacePartnerHost(std::string& address) const {
  const std::string& host = run_.partnerHost;
  if (!sponsored_ || host.empty() || url_.find(kSponsorPartnerDomain) == std::string::npos) return;
  size_t at = address.find("http://");
  if (at == std::string::npos) return;
  size_t hostStart = at + 7;
  size_t hostEnd = address.find('/', hostStart);
  address.replace(hostStart, (hostEnd == std::string::npos ? address.size() : hostEnd) - hostStart, host);
}

void PageScanner::Add(const HeadlineRows& rows, const std::string& address) {
  HeadlineResult r = AddHeadline(run_.bar, run_.background, run_.index, def_, rows, address, run_.keywordCheck);
  if (!r.accepted) return;
  ++out_.produced;
  if (!run_.background && run_.index >= 0)
    out_.historyLines.push_back(HistoryLine(today_, {}, r.keywordMatched, r.historyText, r.address));
}

}  // namespace lumetra
