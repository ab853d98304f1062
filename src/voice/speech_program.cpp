/*
 * Edits the speech program's settings file, builds its command line and runs it one process at a
 * time. RewriteSpeechProgramSettings splits the text into lines and tells the format by the chosen
 * voice's line. It then replaces the volume, speed, voice and switch lines. SpeechProgramRunner
 * holds at most one QProcess and one waiting job. An exit or a failed start leads to Ended, which
 * starts the waiting job, and a watchdog kills a run that passes longestRunMs.
 */
#include "voice/speech_program.h"

#include <QFileInfo>
#include <QProcess>

#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "voice/speech_text.h"

namespace lumetra {

namespace {

bool Contains(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

// "true" in any case, where a switch line stores its state.
size_t FindTrue(std::string_view line) {
  std::string lower(line);
  for (size_t i = 0; i < lower.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(lower[i]);
    if (platform::IsSjisLeadByte(c) && i + 1 < lower.size()) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') lower[i] = static_cast<char>(c + 32);
  }
  return lower.find("true");
}

}  // namespace

std::string RewriteSpeechProgramSettings(std::string_view file, const SpeechProgramValues& values) {
  // Lines end in CR LF or LF; the file's own ending is kept.
  std::vector<std::string_view> lines;
  // A last line without a break is still taken. For "a\n", start reaches the size after "a", so no
  // empty line follows.
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  const bool crlf = file.find("\r\n") != std::string_view::npos;
  const bool endsWithBreak = !file.empty() && file.back() == '\n';

  const std::string older = SJ("opt声色"), newer = SJ("rdo声色");
  const std::string voice = std::to_string(values.voice);
  enum class Format { Unknown, Older, Newer } format = Format::Unknown;
  const size_t edited = std::min(lines.size(), kSpeechProgramSettingsLines);
  // The scan stops at the first line that names the chosen voice. If one line held both forms,
  // Newer would win because it is checked second.
  for (size_t i = 0; i < edited && format == Format::Unknown; ++i) {
    if (Contains(lines[i], older + voice)) format = Format::Older;
    if (Contains(lines[i], newer + voice)) format = Format::Newer;
  }
  const std::string& voiceKey = format == Format::Older ? older : newer;
  const std::string volumeKey = SJ("lblW読音量"), speedKey = SJ("lblW読速度");

  std::string out;
  out.reserve(file.size() + 64);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line(lines[i]);
    if (i < edited) {
      // Volume and speed are set whatever the format. Because they are tested first, a line
      // holding either key is never edited as a voice line.
      if (Contains(line, volumeKey)) {
        line = volumeKey + "\t" + std::to_string(values.volume);
      } else if (Contains(line, speedKey)) {
        line = speedKey + "\t" + std::to_string(values.speed);
      } else if (format != Format::Unknown && Contains(line, voiceKey + voice)) {
        line = voiceKey + voice + "\tTrue";
      } else if (format != Format::Unknown && (Contains(line, "chkFILE") || Contains(line, "chkENT"))) {
        const std::string key = Contains(line, "chkFILE") ? "chkFILE" : "chkENT";
        line = format == Format::Older ? key + "\t\t1" : key + "\tTrue";
      } else if (format != Format::Unknown && Contains(line, voiceKey)) {
        // Another voice that was chosen is switched off.
        if (size_t at = FindTrue(line); at != std::string::npos) line = line.substr(0, at) + "False" + line.substr(at + 4);
      }
    }
    out += line;
    // A break follows every line but the last, and the last gets one only if the input ended with
    // one.
    if (i + 1 < lines.size() || endsWithBreak) out += crlf ? "\r\n" : "\n";
  }
  return out;
}

std::vector<std::string> SpeechProgramArguments(const std::string& programPath, std::string_view text,
                                                const SpeechProgramValues& values) {
  // Only the base name decides: "softalkw" in any case gets no /play and keeps its katakana, and
  // every other name is treated as the windowed form.
  const QString base = QFileInfo(QString::fromStdString(programPath)).completeBaseName().toLower();
  const bool windowless = base == "softalkw";
  std::string spoken = TrimWideBlanks(text);
  if (!windowless) spoken = ToHiragana(spoken);
  std::vector<std::string> args;
  if (!windowless) args.push_back("/play");
  args.push_back("/V:" + std::to_string(values.volume));
  args.push_back("/S:" + std::to_string(values.speed));
  args.push_back("/T:" + std::to_string(values.voice));
  args.push_back("/W:" + platform::SjisToUtf8(spoken));
  return args;
}

SpeechProgramRunner::SpeechProgramRunner() {
  watchdog_.setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this, [this] {
    // The watchdog only kills. The exit that follows emits finished, and that path runs Ended.
    if (process_) process_->kill();
  });
}

SpeechProgramRunner::~SpeechProgramRunner() { Close(); }

bool SpeechProgramRunner::Running() const { return process_ != nullptr; }

void SpeechProgramRunner::Run(const std::string& program, std::vector<std::string> arguments) {
  Job job{program, std::move(arguments)};
  // While a process runs, this job replaces any job already waiting.
  if (process_) {
    waiting_ = std::make_unique<Job>(std::move(job));
    return;
  }
  Start(std::move(job));
}

void SpeechProgramRunner::Start(Job job) {
  auto process = std::make_unique<QProcess>();
  process->setProgram(QString::fromStdString(job.program));
  QStringList args;
  for (const std::string& a : job.arguments) args << QString::fromStdString(a);
  process->setArguments(args);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QProcess* p = process.get();
  connect(p, &QProcess::finished, this, [this, p] {
    // Ended runs on a later event-loop turn, outside QProcess's own signal, because it releases
    // that process. The repeated pointer check drops signals from a process already let go.
    if (process_.get() == p) QTimer::singleShot(0, this, [this, p] {
        if (process_.get() == p) Ended();
      });
  });
  connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
    // Only FailedToStart is handled here, because a process that never started emits no finished.
    if (error == QProcess::FailedToStart && process_.get() == p) QTimer::singleShot(0, this, [this, p] {
        if (process_.get() == p) Ended();
      });
  });
  process_ = std::move(process);
  watchdog_.start(limits_.longestRunMs);
  p->start();
}

void SpeechProgramRunner::Ended() {
  watchdog_.stop();
  if (process_) {
    process_->disconnect(this);
    process_.release()->deleteLater();
  }
  if (waiting_) {
    Job next = std::move(*waiting_);
    waiting_.reset();
    Start(std::move(next));
  }
}

void SpeechProgramRunner::Close() {
  waiting_.reset();
  watchdog_.stop();
  if (!process_) return;
  process_->disconnect(this);
  // Close can block up to two seconds: terminate, then kill. It disconnects first so the exit
  // starts nothing.
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(1000)) {
      process_->kill();
      process_->waitForFinished(1000);
    }
  }
  process_.reset();
}

}  // namespace lumetra
