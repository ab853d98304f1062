/*
 * Hands a page cache out one line at a time, each without its line end, reading the file through a
 * 64 KiB buffer. Fill reloads the buffer, and Next scans it for CR or LF. A CR sets skipLf_, so an
 * LF right after it is dropped, even when that LF is the first byte of the next fill. A line
 * longer than kMaxLineBytes comes back in pieces.
 */
#include "extraction/cache_lines.h"

#include <algorithm>

#include "extraction/parse_definition.h"

namespace lumetra {

CacheLines::CacheLines(const std::string& path) : file_(std::fopen(path.c_str(), "rb")), buffer_(1 << 16) {}

CacheLines::~CacheLines() {
  if (file_) std::fclose(file_);
}

bool CacheLines::Fill() {
  if (!file_) return false;
  pos_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  return end_ > 0;
}

bool CacheLines::Next(std::string& line) {
  line.clear();
  bool any = false;
  while (true) {
    // The result is false only when the file ended before any byte of a new line was taken.
    if (pos_ >= end_ && !Fill()) return any;
    if (skipLf_) {
      skipLf_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    any = true;
    const char* start = buffer_.data() + pos_;
    const size_t room = kMaxLineBytes - line.size();
    const size_t available = std::min(end_ - pos_, room);
    const char* stop = nullptr;
    for (size_t i = 0; i < available; ++i) {
      if (start[i] == '\n' || start[i] == '\r') {
        stop = start + i;
        break;
      }
    }
    if (stop) {
      line.append(start, static_cast<size_t>(stop - start));
      pos_ += static_cast<size_t>(stop - start) + 1;
      if (*stop == '\r') skipLf_ = true;
      return true;
    }
    line.append(start, available);
    pos_ += available;
    // An overlong line returns here cut; the next call goes on with its rest.
    if (line.size() >= kMaxLineBytes) return true;
  }
}

}  // namespace lumetra
