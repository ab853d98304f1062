/*
 * Implements the shared test helpers: TempFolder on top of QTemporaryDir, whole-file ReadFile and
 * WriteFile, and UnwritableFolder. UnwritableFolder blocks writes with chmod for ordinary users;
 * for root it moves the folder's parent aside and puts a regular file in its place. blocked_ makes
 * a repeated Block or Unblock do nothing, and the destructor unblocks.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace lumetra::test {

TempFolder::TempFolder() : dir_(QDir::tempPath() + "/lumetra-test-XXXXXX") {
  if (!dir_.isValid()) ADD_FAILURE() << "cannot create a temporary folder";
  path_ = dir_.path().toStdString();
}

namespace {
bool Root() { return ::geteuid() == 0; }
// Everything before the last slash, so "/tmp/a/b" gives "/tmp/a"; a path with no slash comes back
// whole.
std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
}  // namespace

UnwritableFolder::UnwritableFolder(std::string folder) : folder_(std::move(folder)) {}

UnwritableFolder::~UnwritableFolder() { Unblock(); }

const char* UnwritableFolder::Method() { return Root() ? "parent replaced by a file (root)" : "chmod 0555"; }

void UnwritableFolder::Block() {
  if (blocked_) return;
  blocked_ = true;
  if (!Root()) {
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    return;
  }
  const std::string parent = ParentOf(folder_);
  // The parent becomes "<parent>.away" and a file takes its name, so the folder's path now runs
  // through a non-folder. Unblock reverses these two steps in the opposite order.
  ASSERT_EQ(std::rename(parent.c_str(), (parent + ".away").c_str()), 0);
  WriteFile(parent, "not a folder");
}

void UnwritableFolder::Unblock() {
  if (!blocked_) return;
  blocked_ = false;
  if (!Root()) {
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    return;
  }
  const std::string parent = ParentOf(folder_);
  ASSERT_EQ(std::remove(parent.c_str()), 0);
  ASSERT_EQ(std::rename((parent + ".away").c_str(), parent.c_str()), 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lumetra::test
