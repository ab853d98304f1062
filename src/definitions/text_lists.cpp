/*
 * Reads and writes plain text lists of one entry per line and keeps the program's set of them in
 * one static TextLists that textLists() hands out. LoadTextList fills a list from a file, capping
 * both the number of lines read and the bytes kept per line, and drops lines that are blank after
 * trimming. SaveTextList writes the entries back with CRLF line ends. LoadTextLists resets the
 * whole set before loading, so a list whose file is missing or unreadable ends up empty.
 */
#include "definitions/text_lists.h"

#include <QFile>

#include "platform/file_io.h"
#include "platform/save_reports.h"
#include "platform/fixed_text.h"

namespace lumetra {

namespace {
// A line longer than this is cut: a damaged file must not grow one entry
// without bound.
constexpr qint64 kMaxLineBytes = 1 << 16;
}  // namespace

bool LoadTextList(const std::string& path, TextList& list, bool keepAsRead) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The list is cleared only once the file has opened: on failure the caller's list keeps what it
  // held and false is returned.
  list.clear();
  // The counter also counts blank lines, so the cap limits lines read, not entries kept.
  for (int lines = 0; lines < kMaxTextListLines && !file.atEnd(); ++lines) {
    QByteArray raw = file.readLine(kMaxLineBytes);
    if (raw.isEmpty()) break;
    // readLine reads at most kMaxLineBytes - 1 bytes, so a chunk of that size without a newline is
    // a cut line: its first 65535 bytes are kept and the rest is skipped.
    if (raw.size() >= kMaxLineBytes - 1 && !raw.endsWith('\n')) {
      // Skip the rest of an overlong line.
      while (!file.atEnd()) {
        QByteArray rest = file.readLine(kMaxLineBytes);
        if (rest.isEmpty() || rest.endsWith('\n')) break;
      }
    }
    std::string line(raw.constData(), static_cast<size_t>(raw.size()));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view trimmed = platform::TrimBlanks(line);
    if (trimmed.empty()) continue;
    // With keepAsRead the entry keeps its surrounding blanks and only the CR/LF is removed;
    // otherwise the trimmed text is stored.
    list.push_back(keepAsRead ? line : std::string(trimmed));
  }
  return true;
}

bool SaveTextList(const std::string& path, const TextList& list) {
  std::string out;
  for (const std::string& entry : list) {
    out += entry;
    out += "\r\n";
  }
  return platform::SaveUserFile(path, out);
}

TextLists& textLists() {
  static TextLists lists;
  return lists;
}

void LoadTextLists(const std::string& dataFolder, bool boardListEnabled) {
  TextLists& l = textLists();
  l = TextLists{};
  auto at = [&dataFolder](const char* name) { return platform::JoinPath(dataFolder, name); };
  LoadTextList(at(kKeywordListFile), l.KeywordList);
  LoadTextList(at(kFoundListFile), l.FoundList, true);
  if (boardListEnabled) LoadTextList(at(kBoardListFile), l.BoardList);
  LoadTextList(at(kSpamListFile), l.SpamList);
  LoadTextList(at(kSpamExListFile), l.SpamExList);
}

}  // namespace lumetra
