#pragma once
// Shared helpers for the tests: private temporary folders and running the
// real program as a separate process.
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>

namespace lumetra::test {

// A fresh folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  QTemporaryDir dir_;
  std::string path_;
};

// The folder this test process uses as XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_RUNTIME_DIR (set up by the test main before any test runs).
const std::string& ProcessHome();

// Makes a folder that exists impossible to write in, and writable again.
// Other users get a read-only folder (chmod 0555). Root ignores permission
// bits, so for root the folder's parent is moved aside and a regular file
// put in its place: every write below it then fails (ENOTDIR), and
// Unblock() brings the folder back with its files.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::string folder);
  ~UnwritableFolder();
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  void Block();
  void Unblock();
  // How this process blocks writes, for messages.
  static const char* Method();

 private:
  std::string folder_;
  bool blocked_ = false;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace lumetra::test
