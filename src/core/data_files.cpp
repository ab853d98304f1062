/*
 * Keeps a run-wide record, keyed by cleaned absolute path, of how each data file came in, plus the
 * result of the data-folder write test. The start-up loads and the saves note states in it.
 * SetAsideRefusedFile renames a refused file before a save replaces it, and CopyToBackup lets a
 * backup follow only what the record allows. DataFileWarnings turns the folder test, the settings
 * file and each refused file into text for the user.
 */
#include "core/data_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <map>

#include "platform/date_time.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

struct Entry {
  DataFileState state = DataFileState::Untouched;
  bool refusedOnce = false;  // sticky for the run: its backup stays as it is
  RefusedFile refused;
};

std::map<std::string, Entry>& Files() {
  static std::map<std::string, Entry> files;
  return files;
}

struct FolderCheck {
  std::string folder;
  int error = 0;
};
FolderCheck& DataFolderCheck() {
  static FolderCheck check;
  return check;
}

// Different spellings of one file, such as data/../data/a.xml and data/a.xml, share one entry.
std::string Key(const std::string& path) {
  return QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toStdString();
}

std::string NameOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName().toStdString(); }
std::string FolderOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

std::string Stamp(const QDateTime& when, const char* format) { return when.toString(format).toStdString(); }

std::string RefusalText(const RefusedFile& f) {
  const std::string name = platform::Utf8ToSjis(NameOf(f.path));
  std::string text = SJ("「") + name +
                     SJ("」を読み込めませんでした（壊れているか、対応していない版のファイルです）。"
                        "このファイルは書き換えずにそのまま残します。");
  // The text grows by case: no backup named, backup missing, backup not loadable, or a dated
  // instruction for restoring from the backup.
  if (f.backup.empty()) return text + SJ("このファイルにバックアップはありません。");
  const std::string backup = platform::Utf8ToSjis(NameOf(f.backup));
  if (!platform::PathExists(f.backup)) return text + SJ("バックアップ「") + backup + SJ("」はありません。");
  if (!f.backupLoads) return text + SJ("バックアップ「") + backup + SJ("」も壊れていて、元に戻せません。");
  const QDateTime saved = platform::FromDayCount(platform::FileModifiedDayCount(f.backup));
  return text + SJ("バックアップ「") + backup + SJ("」（") + platform::Utf8ToSjis(Stamp(saved, "yyyy/MM/dd hh:mm")) +
         SJ(" 保存）から元に戻せます。Lumetra を終了してから、データフォルダ ") +
         platform::Utf8ToSjis(FolderOf(f.backup)) + SJ(" の「") + backup + SJ("」を「") + name +
         SJ("」という名前でコピーしてください。");
}

}  // namespace

// Loading replaces the whole entry, so an earlier refusal of the same path in this run is
// forgotten.
void NoteDataFileLoaded(const std::string& path) { Files()[Key(path)] = Entry{DataFileState::Loaded, false, {}}; }

// An absent file has no entry, so it reads as Untouched and its backup may not follow it.
void NoteDataFileAbsent(const std::string& path) { Files().erase(Key(path)); }

void NoteDataFileRefused(const RefusedFile& file) {
  Entry& e = Files()[Key(file.path)];
  e.state = DataFileState::Refused;
  e.refusedOnce = true;
  e.refused = file;
}

void NoteDataFileWritten(const std::string& path) {
  // Writing keeps refusedOnce as it is, so a refused file's backup stays blocked even after a
  // save.
  Entry& e = Files()[Key(path)];
  e.state = DataFileState::Written;
}

DataFileState DataFileStateOf(const std::string& path) {
  auto it = Files().find(Key(path));
  return it == Files().end() ? DataFileState::Untouched : it->second.state;
}

bool DataFileRefused(const std::string& path) { return DataFileStateOf(path) == DataFileState::Refused; }

bool SetAsideRefusedFile(const std::string& path) {
  if (!DataFileRefused(path) || !platform::PathExists(path)) return true;
  const std::string stamp = path + ".kept-" + Stamp(QDateTime::currentDateTime(), "yyyyMMdd-hhmmss");
  std::string aside = stamp;
  // If the stamped name is taken, -2, -3 and so on are appended until a free name is found.
  for (int n = 2; platform::PathExists(aside); ++n) aside = stamp + "-" + std::to_string(n);
  // Renamed, not copied: an unreadable file cannot be copied, and a folder
  // in the file's place moves aside as a whole.
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    // The errno of the failed rename is recorded with the save reports, and false stops the
    // caller's save.
    platform::NoteSaveResult(path, false, errno);
    std::fprintf(stderr, "lumetra: %s did not load and cannot be moved aside; it is not replaced\n", path.c_str());
    return false;
  }
  std::fprintf(stderr, "lumetra: %s did not load; it is kept as %s\n", path.c_str(), aside.c_str());
  // After the move the path counts as Untouched, so DataFileRefused is false and the save may go
  // ahead; refusedOnce stays set and keeps the backup blocked.
  Files()[Key(path)].state = DataFileState::Untouched;
  return true;
}

bool BackupMayFollow(const std::string& path) {
  auto it = Files().find(Key(path));
  // No entry, or a refusal earlier in the run, blocks the backup; the Refused and Untouched states
  // block it too.
  if (it == Files().end() || it->second.refusedOnce) return false;
  return it->second.state == DataFileState::Loaded || it->second.state == DataFileState::Written;
}

bool CopyToBackup(const std::string& source, const std::string& backup) {
  return BackupMayFollow(source) && platform::CopyUserFile(source, backup);
}

std::vector<std::string> DataFileWarnings() {
  std::vector<std::string> out;
  // The folder warning comes first, then the settings file, then one paragraph per refused file in
  // path order.
  if (const FolderCheck& check = DataFolderCheck(); check.error)
    out.push_back(SJ("データフォルダ ") + platform::Utf8ToSjis(check.folder) + SJ(" に書き込めません。\n理由：") +
                  platform::SaveFailureReason(check.error) +
                  SJ("\n読み込んだ設定とニュース定義で動作しますが、取得したページを保存できないため"
                     "ヘッドラインは表示されず、変更は保存できません。このフォルダを書き込めるようにするか、"
                     "--data-dir で書き込めるフォルダを指定して起動し直してください。"));
  const platform::RegistryStore& settingsFile = platform::RegistryStore::For(platform::RootKey::CurrentUser);
  if (settingsFile.Unreadable())
    out.push_back(SJ("設定ファイル ") + platform::Utf8ToSjis(settingsFile.FilePath()) +
                  SJ(" を読み込めません。今回は既定の設定で動作し、このファイルは書き換えません。"));
  for (const auto& [key, e] : Files())
    if (e.refusedOnce) out.push_back(RefusalText(e.refused));
  return out;
}

void PrintDataFileWarnings() {
  for (const std::string& text : DataFileWarnings())
    std::fprintf(stderr, "lumetra: %s\n", platform::SjisToUtf8(text).c_str());
}

void NoteDataFolderWritable(const std::string& folder, int error) { DataFolderCheck() = {folder, error}; }

void ForgetDataFiles() {
  Files().clear();
  DataFolderCheck() = {};
}

}  // namespace lumetra
