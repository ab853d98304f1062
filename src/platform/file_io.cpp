#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lumetra::platform {
namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  QFile file(Q(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  std::string out;
  char buffer[65536];
  for (;;) {
    qint64 n = file.read(buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

namespace {

thread_local int lastError = 0;

bool Fail(int error) {
  lastError = error ? error : EIO;
  return false;
}

// The file a write lands in: a link is followed, as editors do, so the link stays.
std::string WriteTarget(const std::string& path) {
  QFileInfo info(Q(path));
  if (!info.isSymLink()) return path;
  const QString target = info.symLinkTarget();
  return target.isEmpty() ? path : target.toStdString();
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Chunked so a failing disk is noticed early rather than after a huge buffer.
    const size_t chunk = std::min<size_t>(bytes.size() - done, 1 << 20);
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int LastFileError() { return lastError; }

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  lastError = 0;
  const std::string target = WriteTarget(path);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return Fail(EISDIR);
  // The temporary file lies beside the target, so the rename never crosses
  // a file system and readers see the old file or the new one, never half.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = target + "." + QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 36).toStdString() +
                ".tmp";
    // Created with the usual permissions (the umask applies).
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Fail(errno);
  }
  if (fd < 0) return Fail(EEXIST);
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(error);
  };
  // A replaced file keeps its permissions (as far as this user may set them).
  if (replacing) (void)::fchmod(fd, old.st_mode & 07777);
  if (!WriteAll(fd, bytes)) return abandon(lastError);
  if (::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail(error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail(error);
  }
  return true;
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  lastError = 0;
  QFile source(Q(from));
  if (!source.open(QIODevice::ReadOnly)) {
    // The reason is the source's, found the way the write would find it.
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return Fail(fd < 0 ? errno : EIO);
  }
  source.close();
  auto bytes = ReadWholeFile(from);
  if (!bytes) return Fail(EIO);
  return WriteFileAtomically(to, *bytes);
}

bool FileExists(const std::string& path) {
  QFileInfo info(Q(path));
  return info.exists() && !info.isDir();
}

bool PathExists(const std::string& path) {
  QFileInfo info(Q(path));
  return info.exists() || info.isSymLink();
}

bool DirectoryExists(const std::string& path) { return QFileInfo(Q(path)).isDir(); }

bool MakeDirectories(const std::string& path) { return QDir().mkpath(Q(path)); }

bool RemoveFile(const std::string& path) { return QFile::remove(Q(path)); }

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace lumetra::platform
