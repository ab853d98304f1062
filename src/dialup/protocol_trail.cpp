/*
 * Keeps the last three protocol lines and trims them to fit the window. Add appends a line and
 * drops the oldest beyond three. It then cuts characters off the longest line, first against a
 * byte budget and then against a measured pixel width. Text joins what is left with the separator.
 */
#include "dialup/protocol_trail.h"

#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

size_t Total(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.size();
  return n;
}

// Takes the last character off the longest line; false when all are empty.
bool ShortenLongest(std::vector<std::string>& lines) {
  // The newest wins a tie, then the previous, then the oldest.
  int longest = -1;
  // The scan runs from the newest line down and replaces only on a strictly greater size, so the
  // newest line of the top length wins: with sizes 5, 7, 7 index 2 is cut.
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
    if (longest < 0 || lines[static_cast<size_t>(i)].size() > lines[static_cast<size_t>(longest)].size()) longest = i;
  if (longest < 0 || lines[static_cast<size_t>(longest)].empty()) return false;
  std::string& line = lines[static_cast<size_t>(longest)];
  line.resize(platform::SjisPrefixLength(line, line.size() - 1));
  return true;
}

}  // namespace

std::string ProtocolTrail::Separator() { return SJ("･･>"); }

void ProtocolTrail::Add(const std::string& line, int maxChars, const Measure& measure, int maxPixels) {
  lines_.push_back(line);
  if (lines_.size() > 3) lines_.erase(lines_.begin());
  // A zero or negative maxChars gives a limit of 0, which empties every line; each loop ends once
  // ShortenLongest finds only empty lines.
  const size_t limit = maxChars > 0 ? static_cast<size_t>(maxChars) : 0;
  while (Total(lines_) > limit && ShortenLongest(lines_)) {
  }
  if (!measure) return;
  // Two separators are always counted, even when fewer than three lines are held, so the fit is
  // judged as if the trail were full.
  const std::string separators = Separator() + Separator();
  auto width = [&] {
    std::string all = separators;
    for (const std::string& l : lines_) all += l;
    return measure(all);
  };
  while (width() > maxPixels && ShortenLongest(lines_)) {
  }
}

std::string ProtocolTrail::Text() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) text += (i ? Separator() : std::string()) + lines_[i];
  return text;
}

}  // namespace lumetra
