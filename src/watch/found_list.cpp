/*
 * Reads, writes and updates the tab-separated lines of the found-URL list held in a TextList.
 * ParseFoundEntry splits a line into its five fields and FormatFoundEntry joins them back with a
 * closing carriage return. RecordFind uses both, either to re-mark a listed entry as opened or to
 * put a new, unopened find at the top.
 */
#include "watch/found_list.h"

#include <QDate>

#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {
const std::string& NewMark() {
  static const std::string mark = SJ("☆");
  return mark;
}
const std::string& OpenedMark() {
  static const std::string mark = SJ("　");
  return mark;
}
}  // namespace

// Any mark but the new-find mark counts as opened, including the empty mark of a line without
// fields.
bool FoundEntry::Opened() const { return mark != NewMark(); }

FoundEntry ParseFoundEntry(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = text.find('\t', start);
    fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // Short lines are padded to five fields so the missing ones read as empty; fields past the fifth
  // are parts of the keyword.
  fields.resize(std::max<size_t>(fields.size(), 5));
  // A keyword with tabs of its own keeps them.
  std::string keyword = fields[4];
  for (size_t k = 5; k < fields.size(); ++k) keyword += "\t" + fields[k];
  return {fields[0], fields[1], fields[2], fields[3], keyword};
}

std::string FormatFoundEntry(const FoundEntry& e) {
  return e.mark + "\t" + e.date + "\t" + e.headline + "\t" + e.link + "\t" + e.keyword + "\r";
}

std::string FoundDateToday() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")).toStdString(); }

bool RecordFind(TextList& list, int index, const std::string& headline, const std::string& link,
                const std::string& keyword, const std::string& today) {
  // Re-marking returns false in every case, so true means only that a new entry went in. An index
  // past the end changes nothing.
  if (index >= 0) {
    if (index >= static_cast<int>(list.size())) return false;
    list[static_cast<size_t>(index)] = FormatFoundEntry({OpenedMark(), today, headline, link, keyword});
    return false;
  }
  for (const std::string& line : list) {
    const FoundEntry e = ParseFoundEntry(line);
    if (platform::SjisEqualsIgnoreCase(e.headline, headline) && platform::SjisEqualsIgnoreCase(e.link, link)) return false;
  }
  // Room for the new one: a list grown past the limit elsewhere is cut too.
  if (list.size() >= kMaxFoundEntries) list.resize(kMaxFoundEntries - 1);
  // With 101 lines listed, the cut above leaves 100, so the list holds 101 after this insert.
  list.insert(list.begin(), FormatFoundEntry({NewMark(), today, headline, link, keyword}));
  return true;
}

}  // namespace lumetra
