#pragma once
// The command-line speech program back-end: a program started with the
// volume, speed, voice and text on its command line (Softalk's form), whose
// settings file "softalk.ini" beside it is brought up to date first.
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QProcess;

namespace lumetra {

inline constexpr char kSpeechProgramSettingsFile[] = "softalk.ini";
// Lines of the settings file that are edited; lines past this are kept as
// they are.
inline constexpr size_t kSpeechProgramSettingsLines = 10000;

struct SpeechProgramValues {
  int volume = 0;
  int speed = 0;
  int voice = 0;
  bool operator==(const SpeechProgramValues&) const = default;
};

// The settings file (program text) with the volume, speed, voice and the
// file and enter switches set. Its format (older "opt声色" or newer
// "rdo声色") is told by the line of the chosen voice; the other voices are
// switched off. A file of neither format gets only its volume and speed.
std::string RewriteSpeechProgramSettings(std::string_view file, const SpeechProgramValues& values);

// The command line after the program: "/play" (not for the "softalkw"
// form), "/V:" volume, "/S:" speed, "/T:" voice, "/W:" text. Program text
// in, UTF-8 out (the text one argument); the text is trimmed, and for the
// "softalk" form its katakana become hiragana.
std::vector<std::string> SpeechProgramArguments(const std::string& programPath, std::string_view text,
                                                const SpeechProgramValues& values);

struct SpeechProgramLimits {
  int longestRunMs = 60000;  // a program still speaking after this is ended
};

// Runs the speech program, one at a time: a text that comes while the
// program still speaks waits in a single place (a newer one replaces it)
// and is started when the program ends; a program that hangs is ended
// after longestRunMs.
class SpeechProgramRunner : public QObject {
 public:
  SpeechProgramRunner();
  ~SpeechProgramRunner() override;
  void SetLimits(const SpeechProgramLimits& limits) { limits_ = limits; }

  // `program` and `arguments` in UTF-8.
  void Run(const std::string& program, std::vector<std::string> arguments);
  bool Running() const;
  // Ends the running program and drops the waiting text (before its
  // settings file is rewritten, and at shutdown).
  void Close();

 private:
  struct Job {
    std::string program;
    std::vector<std::string> arguments;
  };
  void Start(Job job);
  void Ended();

  SpeechProgramLimits limits_;
  std::unique_ptr<QProcess> process_;
  std::unique_ptr<Job> waiting_;
  QTimer watchdog_;
};

}  // namespace lumetra
