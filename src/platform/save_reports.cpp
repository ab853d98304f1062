/*
 * Keeps one process-wide record of failed saves and decides when the user sees them. Each save
 * result enters through NoteSaveResult. A failure is counted, then filtered (quiet saves, the
 * start's known unwritable folder, a file already told of the same cause) and queued in pending.
 * Outside a save point, a zero-delay timer on the event loop shows the queue; inside one, the
 * outermost SavePoint's destructor shows it. At exit, SaveAtExit collects the queue itself and
 * asks whether to retry. Flush groups the queue by cause, so each box names every file that one
 * cause stopped.
 */
#include "platform/save_reports.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra::platform {

namespace {

struct Failure {
  std::string path;
  int error = 0;
};

struct Reports {
  // A path stays here until it saves again, so a repeat of the same cause is not shown twice.
  std::map<std::string, int> told;  // path -> the cause the user was told
  std::vector<Failure> pending;     // failures not shown yet
  int depth = 0;                    // save points open
  SaveMoment moment = SaveMoment::Ordinary;
  // Number of open QuietSaves; while it is above zero, failures are counted but never queued.
  int quiet = 0;
  int failures = 0;  // every failure of the run, told or not
  std::string unwritableFolder;
  int unwritableError = 0;
  // A zero-delay flush is posted and has not yet run or been cancelled.
  bool flushQueued = false;
};

Reports& State() {
  static Reports reports;
  return reports;
}

// Text before the last slash; a bare name gives an empty folder. Example: "/d/a.txt" gives "/d".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Failures grouped by cause, in the order they came.
std::vector<std::vector<Failure>> ByCause(const std::vector<Failure>& failures) {
  // Groups keep the order of their first failure, and a path repeated under the same cause is
  // dropped. Example: (a, EACCES), (b, ENOSPC), (a, EACCES), (c, EACCES) gives [[a, c], [b]].
  std::vector<std::vector<Failure>> groups;
  for (const Failure& f : failures) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.front().error == f.error; });
    if (it == groups.end())
      groups.push_back({f});
    else if (std::none_of(it->begin(), it->end(), [&](const Failure& g) { return g.path == f.path; }))
      it->push_back(f);
  }
  return groups;
}

// A header line, one indented line per file, then the reason for the group's shared error.
std::string FailureText(const std::vector<Failure>& group) {
  std::string text = SJ("次のファイルを保存できませんでした。\n");
  for (const Failure& f : group) text += SJ("　") + Utf8ToSjis(f.path) + "\n";
  return text + SJ("理由：") + SaveFailureReason(group.front().error);
}

void Flush() {
  Reports& r = State();
  r.flushQueued = false;
  // A moved-from vector is left in an unspecified state, so the clear is what makes pending surely
  // empty again.
  const std::vector<Failure> failures = std::move(r.pending);
  r.pending.clear();
  for (const auto& group : ByCause(failures))
    ShowMessage(FailureText(group) +
                    SJ("\n\n内容はこのまま覚えておき、次に保存するとき（編集画面の OK や終了のときなど）に"
                       "もう一度保存します。"),
                PromptIcon::Warning);
}

void QueueFlush() {
  Reports& r = State();
  // One posted flush serves every failure that arrives before it runs.
  if (r.flushQueued) return;
  if (QCoreApplication* application = QCoreApplication::instance()) {
    r.flushQueued = true;
    QTimer::singleShot(0, application, [] {
      // ShowPendingSaveReports clears the flag, so a flush it already did is not repeated here.
      if (!State().flushQueued) return;
      // An open save point tells everything waiting when it ends.
      if (State().depth > 0)
        State().flushQueued = false;
      else
        Flush();
    });
  } else {
    // Without an application object there is no event loop to wait for, so the failures are shown
    // at once.
    Flush();
  }
}

void ReportFailure(const std::string& path, int error) {
  Reports& r = State();
  // Counted before any filtering, so SavePoint::Failed also sees quiet and suppressed failures.
  ++r.failures;
  if (r.quiet > 0) return;
  const bool inPoint = r.depth > 0;
  // At start-up, a failure in the folder the start already warned about, with the same error, is
  // dropped.
  if (inPoint && r.moment == SaveMoment::Start && error == r.unwritableError && FolderOf(path) == r.unwritableFolder)
    return;
  const bool exit = inPoint && r.moment == SaveMoment::Exit;
  auto told = r.told.find(path);
  // Except at exit, a file already told of this same cause is not told again; a different cause
  // is.
  if (!exit && told != r.told.end() && told->second == error) return;
  r.told[path] = error;
  r.pending.push_back({path, error});
  // Inside a save point the failure waits for the point's end instead.
  if (!inPoint) QueueFlush();
}

void ReportSuccess(const std::string& path) {
  Reports& r = State();
  r.told.erase(path);
  // A file that saved after failing drops its waiting report and will be told anew on a later
  // failure.
  std::erase_if(r.pending, [&](const Failure& f) { return f.path == path; });
}

}  // namespace

std::string SaveFailureReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return SJ("書き込みが許可されていません（フォルダやファイルの権限を確かめてください）。");
    case EROFS: return SJ("読み取り専用のディスクです。");
    case ENOSPC: return SJ("ディスクに空きがありません。");
    case EDQUOT: return SJ("ディスクの使用量の上限に達しています。");
    case EFBIG: return SJ("ファイルが大きすぎて書き込めません。");
    case ENOENT: return SJ("保存先のフォルダがありません。");
    case ENOTDIR: return SJ("保存先のフォルダの場所に、フォルダでないファイルがあります。");
    case EISDIR: return SJ("同じ名前のフォルダがあるため、ファイルを書き込めません。");
    case ENAMETOOLONG: return SJ("ファイルの名前が長すぎます。");
    case EIO: return SJ("ディスクの読み書きでエラーが起きました。");
    case EMFILE:
    case ENFILE: return SJ("開いているファイルが多すぎます。");
    default: return SJ("書き込みに失敗しました（エラー番号 ") + std::to_string(error) + SJ("）。");
  }
}

void NoteSaveResult(const std::string& path, bool saved, int error) {
  if (saved)
    ReportSuccess(path);
  else
    ReportFailure(path, error ? error : EIO);
}

bool SaveUserFile(const std::string& path, std::string_view bytes) {
  const bool saved = WriteFileAtomically(path, bytes);
  NoteSaveResult(path, saved, LastFileError());
  return saved;
}

bool CopyUserFile(const std::string& from, const std::string& to) {
  const bool saved = CopyFileAtomically(from, to);
  NoteSaveResult(to, saved, LastFileError());
  return saved;
}

SavePoint::SavePoint(SaveMoment moment) : failuresBefore_(State().failures) {
  Reports& r = State();
  // Only the outermost point sets the moment, and nested points inherit it. The counter snapshot
  // lets each point's Failed see only its own span.
  if (r.depth++ == 0) r.moment = moment;
}

SavePoint::~SavePoint() {
  Reports& r = State();
  // Only the outermost point's end shows anything.
  if (--r.depth > 0) return;
  // The exit's failures are asked about by SaveAtExit.
  if (r.moment != SaveMoment::Exit && !r.pending.empty()) Flush();
  r.moment = SaveMoment::Ordinary;
}

bool SavePoint::Failed() const { return State().failures != failuresBefore_; }

QuietSaves::QuietSaves() { ++State().quiet; }
QuietSaves::~QuietSaves() { --State().quiet; }

void NoteUnwritableFolder(const std::string& folder, int error) {
  State().unwritableFolder = folder;
  State().unwritableError = error;
}

void SaveAtExit(const std::function<void()>& saves, bool mayAsk) {
  // What failed earlier and was not shown yet is shown first: those files
  // are not saved again here.
  if (!State().pending.empty()) Flush();
  for (;;) {
    {
      // The inner block ends the save point before pending is read, so the Exit point leaves its
      // failures in pending for this loop.
      SavePoint point(SaveMoment::Exit);
      saves();
    }
    const std::vector<Failure> failures = std::move(State().pending);
    State().pending.clear();
    if (failures.empty()) return;
    std::string text;
    for (const auto& group : ByCause(failures)) text += (text.empty() ? "" : "\n\n") + FailureText(group);
    // With nobody to ask, the failures are written to stderr once as UTF-8 and not retried.
    if (!mayAsk) {
      std::fprintf(stderr, "lumetra: %s\n", SjisToUtf8(text).c_str());
      return;
    }
    PromptRequest request;
    request.text = text + SJ("\n\n保存できるようにしてから「はい」を押すと、もう一度保存します。"
                             "「いいえ」を押すと保存せずに終了し、保存できなかった変更は失われます。");
    request.buttons = PromptButtons::YesNo;
    request.icon = PromptIcon::Warning;
    // Any answer but Yes ends the loop, and the program quits without the failed saves.
    request.defaultAnswer = PromptAnswer::No;
    if (ShowPrompt(request) != PromptAnswer::Yes) return;
  }
}

void ShowPendingSaveReports() {
  if (!State().pending.empty()) Flush();
  // Clearing the flag makes an already posted flush do nothing.
  State().flushQueued = false;
}

// Resets everything, including which files were told, the counters and the queued-flush flag.
void ForgetSaveReports() { State() = Reports{}; }

}  // namespace lumetra::platform
