/*
 * Runs the library of one plug-in definition through the helper process and turns the helper's
 * stdout into a PluginOutput. Run finds the library under the plug-in folder and starts the helper
 * with the library, its folder and the definition's cache path. It waits within the limits, then
 * reads the magic and two length-prefixed blocks. Run clears problem_ first, and every failure
 * leaves an English reason there; a success also stores the version for the definition and adds
 * the openurl from the library folder's description.
 */
#include "utilities/plugin_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <cstring>

#include "core/app_state.h"
#include "core/shipped_files.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "utilities/plugin_protocol.h"
#include "utilities/plugins.h"

namespace lumetra {
namespace {

// Reads one length-prefixed block; false when the answer is short.
bool ReadBlock(const QByteArray& answer, qsizetype& at, uint32_t limit, std::string& out) {
  // Each block is a 4-byte little-endian length and then that many bytes, so bytes 05 00 00 00
  // give a length of 5. The length is checked against the limit and against the bytes left before
  // anything is copied, so a damaged answer never reads past the array.
  if (answer.size() - at < 4) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(answer.constData() + at);
  const uint32_t length = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  at += 4;
  if (length > limit || answer.size() - at < static_cast<qsizetype>(length)) return false;
  out.assign(answer.constData() + at, length);
  at += length;
  return true;
}

// Usage (2), and any code that PluginHostExit does not list, fall to the default text.
const char* ExitText(int code) {
  switch (static_cast<PluginHostExit>(code)) {
    case PluginHostExit::NotALibrary: return "not a library that can be loaded";
    case PluginHostExit::MissingExport: return "an export is missing";
    case PluginHostExit::NullVersion: return "getversion returned nothing";
    case PluginHostExit::NullResult: return "execute returned nothing";
    case PluginHostExit::OutputFailed: return "the answer could not be written";
    default: return "the host failed";
  }
}

}  // namespace

HostedPluginRunner::HostedPluginRunner(std::string hostProgram, PluginLimits limits)
    : host_(std::move(hostProgram)), limits_(limits) {}

// The first file in the folder whose name matches in any case and that can be read decides, even
// when its openurl is empty.
std::string PluginOpenUrl(const std::string& libraryFolder) {
  const QDir dir(QString::fromStdString(libraryFolder));
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
    if (entry.fileName().compare(QString::fromLatin1(kPluginDescriptionFile), Qt::CaseInsensitive) != 0) continue;
    if (auto desc = ReadPluginDescription(entry.filePath().toStdString())) return desc->openUrl;
  }
  return {};
}

std::string HostedPluginRunner::Version(int index) const {
  TIPlist5& list = NewsList();
  return index >= 0 && index < list.Count ? PluginVersion(list[index]) : std::string();
}

std::optional<PluginOutput> HostedPluginRunner::Run(int index) {
  problem_.clear();
  TIPlist5& list = NewsList();
  if (index < 0 || index >= list.Count) return std::nullopt;
  const std::optional<std::string> library = PluginLibraryPath(list[index], PluginFolder());
  if (!library) {
    problem_ = "no plug-in library inside the plug-in folder";
    return std::nullopt;
  }
  const std::string folder = QFileInfo(QString::fromStdString(*library)).absolutePath().toStdString();
  const std::string cache = list.CachePath(index);
  const std::string host = host_.empty() ? HelperProgramPath(app().ProgramFolder, kPluginHostProgram) : host_;

  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // The helper's stderr also carries whatever the plug-in printed, and it is thrown away here, so
  // stdout holds only the answer.
  process.setStandardErrorFile(QProcess::nullDevice());
  process.setStandardInputFile(QProcess::nullDevice());
  process.setWorkingDirectory(QString::fromStdString(folder));
  process.start(QString::fromStdString(host),
                {QString::fromStdString(*library), QString::fromStdString(folder), QString::fromStdString(cache)});
  // The start and the run each wait up to timeoutMs.
  if (!process.waitForStarted(limits_.timeoutMs)) {
    problem_ = "the plug-in host " + host + " cannot be started";
    return std::nullopt;
  }
  if (!process.waitForFinished(limits_.timeoutMs)) {
    // The process is killed and then waited for up to a second so that it ends before Run returns.
    process.kill();
    process.waitForFinished(1000);
    problem_ = "the plug-in did not answer in time";
    return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit) {
    problem_ = "the plug-in crashed";
    return std::nullopt;
  }
  if (process.exitCode() != 0) {
    problem_ = std::string("the plug-in gave nothing: ") + ExitText(process.exitCode());
    return std::nullopt;
  }
  const QByteArray answer = process.readAllStandardOutput();
  // The answer is read only after a normal exit with code 0. at starts at 4 to skip the magic, and
  // the size test comes first so memcmp never reads past a short answer.
  qsizetype at = 4;
  std::string version;
  PluginOutput out;
  if (answer.size() < 4 || std::memcmp(answer.constData(), kPluginHostMagic, 4) != 0 ||
      !ReadBlock(answer, at, kMaxPluginVersion, version) || !ReadBlock(answer, at, kMaxPluginResult, out.text)) {
    problem_ = "the plug-in host's answer is damaged";
    return std::nullopt;
  }
  RememberPluginVersion(list[index], version);
  out.openUrl = PluginOpenUrl(folder);
  return out;
}

}  // namespace lumetra
