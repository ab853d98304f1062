/*
 * Locates shipped data and helper programs: beside the executable first, else in the installed
 * layout under the parent of the program folder, else the beside path anyway, even when it does
 * not exist.
 */
#include "core/shipped_files.h"

#include "platform/file_io.h"

namespace lumetra {
namespace {

std::string Beside(const std::string& programFolder) { return platform::JoinPath(programFolder, "data"); }

// The prefix is the program folder minus its last component, so "/usr/bin" gives "/usr", and
// "share" or "libexec" and then "lumetra" are joined onto it; a folder without any '/' uses "..",
// and "/bin" (empty prefix) uses "/".
std::string Installed(const std::string& programFolder, const char* tree) {
  const size_t slash = programFolder.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string("..") : programFolder.substr(0, slash);
  return platform::JoinPath(platform::JoinPath(prefix.empty() ? "/" : prefix, tree), "lumetra");
}

}  // namespace

std::string ShippedDataFolder(const std::string& programFolder) {
  const std::string beside = Beside(programFolder);
  if (platform::DirectoryExists(beside)) return beside;
  const std::string installed = Installed(programFolder, "share");
  return platform::DirectoryExists(installed) ? installed : beside;
}

std::string HelperProgramPath(const std::string& programFolder, const std::string& name) {
  const std::string beside = platform::JoinPath(programFolder, name);
  if (platform::FileExists(beside)) return beside;
  const std::string installed = platform::JoinPath(Installed(programFolder, "libexec"), name);
  return platform::FileExists(installed) ? installed : beside;
}

bool InstalledLayout(const std::string& programFolder) {
  return !platform::DirectoryExists(Beside(programFolder)) &&
         platform::DirectoryExists(Installed(programFolder, "share"));
}

}  // namespace lumetra
