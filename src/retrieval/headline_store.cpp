/*
 * Reads, merges and writes the history list of each definition, and holds the headline lists of
 * each bar. HistoryLine builds a line of tab-terminated fields that FieldOf reads back.
 * ReadHistoryList loads a list, MergeHistoryLines folds one parse's lines into it by a match key
 * chosen from HistoryRules, and WriteHistoryList stores the result. MergeHistory ties these to a
 * definition and a bar: the bar's Merging flag serves as a lock, and its Yield and Closing state
 * can break the merge off. barHeadlines hands every caller one of six static slots.
 */
#include "retrieval/headline_store.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/app_state.h"
#include "core/settings.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"

namespace lumetra {
namespace {

using Clock = std::chrono::steady_clock;

// Blanks and line ends removed at both ends, tabs kept: the tab that ends a
// history line belongs to its last field.
std::string_view TrimKeepingTabs(std::string_view s) {
  // Tabs are spared so that a line such as "19800\t\t0\tT\tA\t" keeps its final tab, and with it
  // its address field; TrimAll below strips tabs too.
  auto blank = [](unsigned char c) { return c <= 0x20 && c != '\t'; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string_view TrimAll(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

void AppendField(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out.append(text);
  for (size_t i = out.find_first_of("\t\r\n", start); i != std::string::npos; i = out.find_first_of("\t\r\n", i + 1))
    out[i] = ' ';
  out += '\t';
}

// What makes two history lines the same headline.
std::string MatchKey(std::string_view line, const HistoryRules& rules) {
  // Only the first 6 bytes of the text are compared, so two weather texts sharing those bytes
  // count as one headline, and the later one updates the earlier in place.
  if (rules.weather) return FieldOf(line, kHistoryFieldText).substr(0, 6);
  if (rules.board) return FieldOf(line, kHistoryFieldAddress);
  return FieldOf(line, kHistoryFieldAddress) + '\t' + FieldOf(line, kHistoryFieldText);
}

}  // namespace

std::string FieldOf(std::string_view line, int field) {
  // A negative field reads as empty. Each further field needs one more tab: FieldOf("a\tb\t", 1)
  // is "b", while FieldOf("a\tb", 1) is "" because no tab follows "b".
  if (field < 0) return {};
  size_t start = 0;
  for (int k = 0; k < field; ++k) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return {};
    start = tab + 1;
  }
  size_t end = line.find('\t', start);
  if (end == std::string_view::npos) return {};
  return std::string(line.substr(start, end - start));
}

int DayNumber(const QDate& date) { return static_cast<int>(QDate(1970, 1, 1).daysTo(date)); }
int TodayDayNumber() { return DayNumber(QDate::currentDate()); }

std::string HistoryLine(int day, std::string_view kept, bool keywordMatched, std::string_view text,
                        std::string_view address) {
  std::string line;
  AppendField(line, std::to_string(day));
  AppendField(line, kept);
  AppendField(line, keywordMatched ? "1" : "0");
  AppendField(line, text);
  AppendField(line, address);
  return line;
}

int HistoryLength() { return std::clamp(settings().HistoryLength, kMinHistoryLength, kMaxHistoryLength); }

std::vector<std::string> ReadHistoryList(const std::string& path, int length) {
  std::vector<std::string> list;
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return list;
  std::string_view rest(*bytes);
  // Empty lines are counted over the whole file, not in a row; the eleventh one ends the reading.
  int emptyLines = 0;
  while (!rest.empty() && static_cast<int>(list.size()) < length) {
    size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      // A CR LF pair ends one line, not two.
      size_t next = end + 1;
      if (rest[end] == '\r' && next < rest.size() && rest[next] == '\n') ++next;
      rest.remove_prefix(next);
    }
    line = TrimKeepingTabs(line);
    if (line.empty()) {
      if (++emptyLines > 10) break;
      continue;
    }
    list.emplace_back(line);
  }
  return list;
}

bool MergeHistoryLines(std::vector<std::string>& history, const std::vector<std::string>& newLines,
                       const HistoryRules& rules, const std::function<bool()>& keepGoing, int everyMs) {
  std::vector<std::string> merged = history;
  std::unordered_map<std::string, size_t> existing;
  existing.reserve(merged.size() * 2);
  // emplace keeps the first index a key gets, so when the list holds a key twice, the upper
  // (newer) line is the one updated.
  for (size_t i = 0; i < merged.size(); ++i) existing.emplace(MatchKey(merged[i], rules), i);

  std::vector<std::string> queued;
  std::unordered_set<std::string> queuedKeys;
  auto lastYield = Clock::now();
  // The lines are walked from last to first. Pushing each unknown one onto `queued` therefore puts
  // the last collected first, and of a headline collected twice the later occurrence is the one
  // kept.
  for (size_t n = newLines.size(); n-- > 0;) {
    if (keepGoing && Clock::now() - lastYield >= std::chrono::milliseconds(everyMs)) {
      if (!keepGoing()) return false;
      lastYield = Clock::now();
    }
    const std::string& line = newLines[n];
    if (TrimAll(FieldOf(line, kHistoryFieldText)).size() <= 5) continue;
    std::string key = MatchKey(line, rules);
    auto found = existing.find(key);
    if (found == existing.end()) {
      // The same headline twice on one page is kept once.
      if (queuedKeys.insert(key).second) queued.push_back(line);
      continue;
    }
    // Seen again on another day (or over a line written by someone else):
    // the new day, flag, text and address, the existing field 1.
    std::string& old = merged[found->second];
    // The line is rebuilt only when the day or field 1 differ. Old "19800\tx\t0\tT\tA\t" with new
    // "19810\t\t1\tT\tA\t" gives "19810\tx\t1\tT\tA\t".
    if (FieldOf(old, 0) != FieldOf(line, 0) || FieldOf(old, 1) != FieldOf(line, 1)) {
      std::string updated = FieldOf(line, 0) + '\t' + FieldOf(old, 1) + '\t';
      for (int k = 2; k <= kHistoryFieldAddress; ++k) updated += FieldOf(line, k) + '\t';
      old = std::move(updated);
    }
  }
  history.swap(merged);
  // New headlines go above all existing ones; the list may now exceed its length, which
  // WriteHistoryList cuts.
  history.insert(history.begin(), queued.begin(), queued.end());
  return true;
}

bool WriteHistoryList(const std::string& path, const std::vector<std::string>& history, int length) {
  std::string out;
  const size_t n = std::min(history.size(), static_cast<size_t>(std::max(length, 0)));
  for (size_t i = 0; i < n; ++i) {
    out += history[i];
    out += "\r\n";
  }
  // Most parses find nothing new; an unchanged list is not written again
  // (a write waits for the disk).
  if (std::optional<std::string> now = platform::ReadWholeFile(path); now && *now == out) return true;
  return platform::WriteFileAtomically(path, out);
}

void LoadHistory(int index, std::vector<std::string>& list) {
  list.clear();
  if (index < 0 || index >= NewsList().Count) return;
  list = ReadHistoryList(NewsList().ListPath(index), HistoryLength());
}

bool MergeHistory(int bar, int index, std::vector<std::string>& history, const std::vector<std::string>& newLines) {
  if (!ValidBar(bar) || index < 0 || index >= NewsList().Count) return false;
  BarHeadlines& b = barHeadlines(bar);
  // Works as a per-bar lock: a second merge, for example one started from inside Yield, returns
  // false and leaves its `history` alone.
  if (b.Merging) return false;
  b.Merging = true;
  const NewsDefinition& d = NewsList().Item(index);
  HistoryRules rules{d.Category == kCategoryWeather, d.BoardMode != 0, HistoryLength()};
  auto keepGoing = [&b] {
    if (b.Yield && !b.Yield()) return false;
    return !app().QuitAllowed && !b.Closing;
  };
  bool written = false;
  // Checked again after the merge, because quitting or closing may have begun after keepGoing was
  // last asked.
  if (MergeHistoryLines(history, newLines, rules, keepGoing, b.YieldIntervalMs) && !app().QuitAllowed && !b.Closing)
    written = WriteHistoryList(NewsList().ListPath(index), history, rules.length);
  b.Merging = false;
  return written;
}

void BarHeadlines::ClearLines(int definition) {
  Lines.clear();
  LineRows.clear();
  Links.clear();
  LinkDefinition = definition;
}

void BarHeadlines::AddLine(std::string text, HeadlineRows rows, std::string link) {
  Lines.push_back(std::move(text));
  LineRows.push_back(std::move(rows));
  Links.push_back(std::move(link));
}

bool ValidBar(int bar) { return bar >= 0 && bar < kBarSlots; }

BarHeadlines& barHeadlines(int bar) {
  static std::array<BarHeadlines, kBarSlots> perBar;
  // An invalid bar number falls back to slot 0 rather than failing; callers use ValidBar to tell
  // the two apart.
  return perBar[static_cast<size_t>(ValidBar(bar) ? bar : 0)];
}

}  // namespace lumetra
