#pragma once
// The protocol trail of the connection monitor: the last three protocol
// lines of a running mail check, shortened so that together they fit the
// window, shown as "oldest･･>previous･･>newest".
#include <functional>
#include <string>
#include <vector>

namespace lumetra {

class ProtocolTrail {
 public:
  // Pixel width of a text in the window's font.
  using Measure = std::function<int(const std::string& text)>;

  // Adds a line and shortens the three: while they are longer together
  // than `maxChars` bytes, and then while their width with the two
  // separators is more than `maxPixels`, the longest loses its last
  // character (the newest on a tie, then the previous). Without `measure`
  // only the first rule applies.
  void Add(const std::string& line, int maxChars, const Measure& measure, int maxPixels);
  void Clear() { lines_.clear(); }
  // Oldest first, at most three.
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string Text() const;

  // "･･>" in program text.
  static std::string Separator();

 private:
  std::vector<std::string> lines_;
};

}  // namespace lumetra
