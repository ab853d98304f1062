/*
 * Reads plug-in description files, turns each into a plug-in news definition, and maps a
 * definition back to a library that must lie inside the plug-in folder. RegisterPlugins walks the
 * folder and hands every description file to RegisterPlugin. RegisterPlugin checks the library's
 * relative path, stores it in the definition's StartMarker and matches existing entries by url or
 * title. PluginLibraryPath resolves that StartMarker again, following links, and refuses anything
 * outside the folder. Versions live in a process-wide map keyed by the StartMarker text.
 */
#include "utilities/plugins.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <string_view>

#include "core/app_state.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using platform::IsSjisLeadByte;
using platform::SjisEqualsIgnoreCase;
using platform::TrimBlanks;

// Bytes past 64 KiB of a description are ignored. kMaxPlugins counts the description files tried,
// not the ones registered. The depth counts path parts below the root, so a description may sit at
// most seven folders down.
constexpr size_t kMaxDescriptionBytes = 64 * 1024;
constexpr int kMaxPlugins = 256;
constexpr int kMaxFolderDepth = 8;

// The rest of `line` after `key` when the line starts with it (any case).
std::optional<std::string> ValueAfter(std::string_view line, std::string_view key) {
  // The line is already trimmed and the value is trimmed again, so "name,Foo" and "Name, Foo" both
  // give "Foo", but "name ,Foo" matches nothing.
  if (line.size() < key.size() || !SjisEqualsIgnoreCase(line.substr(0, key.size()), key)) return std::nullopt;
  return std::string(TrimBlanks(line.substr(key.size())));
}

std::string Canonical(const std::string& path) {
  // canonicalFilePath resolves links and gives an empty string for a path that does not exist;
  // callers treat that as a refusal.
  return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

// `path` lies inside `folder` (both real paths).
bool Inside(const std::string& path, const std::string& folder) {
  // For folder "/p/plugin", the path must be longer than the folder and a slash and must go on
  // with a slash, so "/p/plugin/" and "/p/plugins/x" are both outside.
  return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// Backslashes of a Windows-style path become slashes; a backslash that is
// the second byte of a double-byte character stays.
std::string ForwardSlashes(std::string_view sjis) {
  std::string out(sjis);
  for (size_t i = 0; i < out.size(); ++i) {
    // A lead byte takes the next byte with it, so a second byte that equals a backslash is never
    // changed.
    if (IsSjisLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) ++i;
    else if (out[i] == '\\') out[i] = '/';
  }
  return out;
}

// A relative path of plain names: no root, no "..", no empty parts.
bool PlainRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // Looping while start <= size also tests the part after a last slash, so "a/" fails on its empty
  // part, as does "a//b".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<PluginDescription> ReadPluginDescription(const std::string& path) {
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  if (bytes->size() > kMaxDescriptionBytes) bytes->resize(kMaxDescriptionBytes);
  PluginDescription out;
  int emptyLines = 0;
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.empty()) {
      // The count is never reset, so the third empty line anywhere ends the reading, not only
      // three in a row.
      if (++emptyLines == 3) break;
      continue;
    }
    // Whole keys only: "dllname," also contains "name," and "openurl,"
    // contains "url,".
    if (auto v = ValueAfter(line, "dllname,")) out.dllName = *v;
    else if (auto v = ValueAfter(line, "openurl,")) out.openUrl = *v;
    else if (auto v = ValueAfter(line, "name,")) out.name = *v;
    else if (auto v = ValueAfter(line, "url,")) out.url = *v;
  }
  // Completeness is not checked here; RegisterPlugin refuses an incomplete result. A key seen
  // twice keeps its last value.
  return out;
}

std::string PluginFolder() { return platform::JoinPath(app().DataFolder, kPluginFolderName); }

int RegisterPlugin(TIPlist5& list, const std::string& pluginFolder, const std::string& descriptPath) {
  if (list.Count <= 0 || !platform::FileExists(descriptPath)) return -1;
  std::optional<PluginDescription> desc = ReadPluginDescription(descriptPath);
  if (!desc || !desc->Complete()) return -1;
  desc->dllName = ForwardSlashes(desc->dllName);
  if (!PlainRelativePath(desc->dllName)) return -1;

  // The library's path relative to the plug-in folder, as the definition keeps it.
  const std::string root = Canonical(pluginFolder);
  const std::string folder = Canonical(QFileInfo(QString::fromStdString(descriptPath)).absolutePath().toStdString());
  if (root.empty() || (folder != root && !Inside(folder, root))) return -1;
  // The folder part comes from the real path and is converted to the definition's double-byte
  // encoding before the library name is appended; a description directly in the root gives just
  // the library name.
  std::string relative = folder == root ? std::string() : platform::Utf8ToSjis(folder.substr(root.size() + 1)) + "/";
  relative += desc->dllName;
  if (relative.size() >= sizeof(NewsDefinition::StartMarker) || desc->url.size() >= sizeof(NewsDefinition::Url))
    return -1;  // cut short, the path would name another file

  int index = -1;
  for (int i = 0; i < list.Count && index < 0; ++i) {
    const NewsDefinition& d = list[i];
    // An existing plug-in definition with the same url or the same title is updated in place, and
    // the first such entry in list order wins.
    if (d.PluginDefinition && (FieldText(d.Url) == desc->url || FieldText(d.Title) == desc->name)) index = i;
  }
  if (index < 0) {
    index = list.Count;
    // The slot at the current Count is initialised and then counted; the shared code below fills
    // its fields.
    list.Init(index);
    NewsDefinition& fresh = list.Item(index);
    fresh.Patrol = 0;
    fresh.Category = kCategoryPlugin;
    ++list.Count;
  }
  NewsDefinition& d = list.Item(index);
  SetFieldText(d.Url, desc->url);
  SetFieldText(d.Title, desc->name);
  SetFieldText(d.StartMarker, relative);
  d.PluginDefinition = 1;
  return index;
}

int RegisterPlugins(TIPlist5& list, const std::string& pluginFolder) {
  if (!platform::DirectoryExists(pluginFolder)) return 0;
  const QString root = QDir(QString::fromStdString(pluginFolder)).absolutePath();
  const int rootDepth = root.count('/');
  // Without FollowSymlinks the iterator does not enter linked folders; depth is measured by
  // counting slashes against the root's absolute path.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int registered = 0, seen = 0;
  while (it.hasNext() && seen < kMaxPlugins) {
    const QString path = it.next();
    if (it.fileName().compare(QString::fromLatin1(kPluginDescriptionFile), Qt::CaseInsensitive) != 0) continue;
    if (path.count('/') - rootDepth > kMaxFolderDepth) continue;
    // A file counts toward the limit even when its registration fails, and an updated definition
    // counts as registered.
    ++seen;
    if (RegisterPlugin(list, pluginFolder, path.toStdString()) >= 0) ++registered;
  }
  return registered;
}

std::optional<std::string> PluginLibraryPath(const NewsDefinition& d, const std::string& pluginFolder) {
  if (!d.PluginDefinition) return std::nullopt;
  const std::string marker = ForwardSlashes(FieldText(d.StartMarker));
  if (!PlainRelativePath(marker)) return std::nullopt;
  const std::string root = Canonical(pluginFolder);
  // Because links are resolved, a link inside the plug-in folder that points out of it gives a
  // path outside root and is refused.
  const std::string library = Canonical(platform::JoinPath(pluginFolder, platform::SjisToUtf8(marker)));
  if (library.empty() || !Inside(library, root) || !QFileInfo(QString::fromStdString(library)).isFile())
    return std::nullopt;
  return library;
}

namespace {
std::map<std::string, std::string>& Versions() {
  static std::map<std::string, std::string> versions;
  return versions;
}
}  // namespace

std::string PluginVersion(const NewsDefinition& d) {
  // Definitions that share a StartMarker share one version entry.
  auto it = Versions().find(std::string(FieldText(d.StartMarker)));
  return it == Versions().end() ? std::string() : it->second;
}

void RememberPluginVersion(const NewsDefinition& d, std::string version) {
  Versions()[std::string(FieldText(d.StartMarker))] = std::move(version);
}

}  // namespace lumetra
