#include "dialogs/skin_pictures.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <optional>
#include <vector>

#include "definitions/colour_sets.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

constexpr char kUnchanged[] = "スキンは変更していません。";

std::string Quoted(const std::string& utf8Name) { return "「" + utf8Name + "」"; }

SkinPictureResult Refused(const std::string& utf8Text) {
  return {false, {}, platform::Utf8ToSjis(utf8Text + kUnchanged)};
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string LowerExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : platform::SjisAsciiLower(name.substr(dot));
}

// A name the data folder can hold as it is: no hidden file, no separator of
// either system, no control character.
bool SafeName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '\\' || c == ':';
  });
}

// A relative path that climbs out of the folder it is taken from.
bool Climbs(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

struct Picture {
  std::string source;  // UTF-8 path
  std::string name;    // its file name
  std::string bytes;
};

// Why the file cannot serve as a skin (UTF-8), or nothing when it can.
std::optional<std::string> PictureProblem(const std::string& path) {
  const std::string name = Quoted(FileNameOf(path));
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile()) return name + "が見つかりません。";
  if (info.size() > kMaxSkinPictureBytes) return name + "は大きすぎて、スキンには使えません。";
  QImageReader reader(info.filePath());
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "bmp" && format != "png") return name + "は BMP や PNG の画像ではありません。";
  const QSize size = reader.size();
  if (size.width() > kMaxSkinPictureSide || size.height() > kMaxSkinPictureSide)
    return name + "は大きすぎます（" + std::to_string(size.width()) + " × " + std::to_string(size.height()) +
           " ピクセル）。スキンには縦横 " + std::to_string(kMaxSkinPictureSide) + " ピクセルまでの画像を使ってください。";
  if (size.isEmpty() || reader.read().isNull()) return name + "は画像として読めません。";
  return std::nullopt;
}

// The file names of the pictures when their base (the part before the frame
// numbers, or the stem) is `base`.
std::vector<std::string> Renamed(const std::vector<Picture>& pictures, const std::string& base) {
  std::vector<std::string> names;
  for (const Picture& p : pictures) {
    if (auto frame = ParseSkinFrameName(p.name))
      names.push_back(base + p.name.substr(frame->base.size()));
    else
      names.push_back(base + p.name.substr(p.name.rfind('.')));
  }
  return names;
}

std::string BaseOf(const std::string& name) {
  if (auto frame = ParseSkinFrameName(name)) return frame->base;
  return name.substr(0, name.rfind('.'));
}

// The path fits a set's path field in program text and keeps its spelling there.
bool FitsField(const std::string& path) {
  const std::string sjis = platform::Utf8ToSjis(path);
  return sjis.size() < sizeof(ColourSet::SkinFile) && platform::SjisToUtf8(sjis) == path;
}

// Whether the names can go into the data folder: each fits a set's path
// field in program text and keeps its spelling there, and whatever the
// folder already holds under such a name (or as a frame of the same base)
// is the same picture.
bool NamesFit(const std::vector<Picture>& pictures, const std::vector<std::string>& names,
              const std::string& dataFolder) {
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string target = platform::JoinPath(dataFolder, names[i]);
    if (!FitsField(target)) return false;
    if (auto existing = platform::ReadWholeFile(target); existing && *existing != pictures[i].bytes) return false;
  }
  if (ParseSkinFrameName(names.front())) {
    const std::string first = platform::JoinPath(dataFolder, names.front());
    for (int frame = 1; frame <= kMaxSkinFrames; ++frame) {
      const std::string held = SkinFrameOf(first, frame);
      if (held.empty()) continue;
      if (std::find(names.begin(), names.end(), FileNameOf(held)) == names.end()) return false;
    }
  }
  return true;
}

bool SameFolder(const std::string& a, const std::string& b) {
  const QString ca = QFileInfo(QString::fromStdString(a)).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(QString::fromStdString(b)).canonicalFilePath();
}

}  // namespace

SkinPictureResult InstallSkinPicture(const std::string& source, const std::string& dataFolder) {
  std::string path(platform::TrimBlanks(source));
  const std::string name = FileNameOf(path);
  if (!path.empty() && path[0] != '/' && Climbs(path))
    return Refused(Quoted(path) + "はデータフォルダーの外を指しています。");
  if (!SafeName(name))
    return Refused(Quoted(name) + "はスキン画像の名前に使えません（\".\" で始まる名前や \"\\\" を含む名前は使えません）。");
  const std::string extension = LowerExtension(name);
  if (extension != ".bmp" && extension != ".png")
    return Refused("スキンに使えるのは BMP と PNG の画像です。" + Quoted(name) + "は使えません。");
  if (path[0] != '/') path = platform::JoinPath(dataFolder, path);

  // An animated skin brings every frame; the set names frame 1.
  std::vector<std::string> files{path};
  if (ParseSkinFrameName(name)) {
    files.clear();
    for (int frame = 1; frame <= kMaxSkinFrames; ++frame)
      if (std::string file = SkinFrameOf(path, frame); !file.empty()) files.push_back(file);
    if (std::find(files.begin(), files.end(), path) == files.end()) files.insert(files.begin(), path);
  }
  for (const std::string& file : files)
    if (auto problem = PictureProblem(file)) return Refused(*problem);
  if (SameFolder(FolderOf(path), dataFolder) && FitsField(files.front())) return {true, files.front(), {}};

  std::vector<Picture> pictures;
  for (const std::string& file : files) {
    auto bytes = platform::ReadWholeFile(file);
    if (!bytes) return Refused(Quoted(FileNameOf(file)) + "を読めませんでした。");
    pictures.push_back({file, FileNameOf(file), std::move(*bytes)});
  }
  const std::string base = BaseOf(pictures.front().name);
  std::vector<std::string> names;
  for (const std::string& stem : {base, std::string("skin")}) {
    for (int suffix = 1; suffix < 1000 && names.empty(); ++suffix) {
      std::vector<std::string> candidate = Renamed(pictures, suffix == 1 ? stem : stem + "-" + std::to_string(suffix));
      if (NamesFit(pictures, candidate, dataFolder)) names = std::move(candidate);
    }
    if (!names.empty()) break;
  }
  if (names.empty()) return Refused("データフォルダーにスキン画像を置く名前が見つかりません（フォルダーのパスが長すぎます）。");
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string target = platform::JoinPath(dataFolder, names[i]);
    if (platform::FileExists(target)) continue;  // the same picture is there already
    if (!platform::WriteFileAtomically(target, pictures[i].bytes))
      return Refused(Quoted(pictures[i].name) + "をデータフォルダーにコピーできませんでした。");
  }
  return {true, platform::JoinPath(dataFolder, names.front()), {}};
}

}  // namespace lumetra
