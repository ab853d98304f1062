#pragma once
// Reading a page cache line by line for the parser.
#include <cstdio>
#include <string>
#include <vector>

namespace lumetra {

// The lines of a page cache, read in pieces of at most kMaxLineBytes. A line
// ends at LF, CR or CR LF.
class CacheLines {
 public:
  explicit CacheLines(const std::string& path);
  ~CacheLines();
  CacheLines(const CacheLines&) = delete;
  CacheLines& operator=(const CacheLines&) = delete;

  bool Open() const { return file_ != nullptr; }
  bool Next(std::string& line);

 private:
  bool Fill();
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  size_t pos_ = 0, end_ = 0;
  bool skipLf_ = false;
};

}  // namespace lumetra
