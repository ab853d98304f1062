/*
 * Tests three speech-program helpers: the settings rewrite for a Shift_JIS settings text, the
 * command-line builder, and SpeechProgramRunner. The rewrite sets volume, speed, voice and the
 * file and enter flags, in each line format the table shows. The runner tests write small shell
 * scripts into a temporary folder and use the event loop to wait for Running() to turn false. Each
 * script records its arguments into a numbered run-N file, so the files left behind show which
 * texts ran and in what order.
 */
#include "voice/speech_program.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "platform/sjis_text.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "voice_application.h"

namespace lumetra {
namespace {

using test::WaitUntil;

// Converts each UTF-8 line to Shift_JIS and puts `end` after every line, the last one included:
// {"a", "b"} gives "a\r\nb\r\n".
std::string Lines(std::initializer_list<const char*> lines, const char* end = "\r\n") {
  std::string out;
  for (const char* l : lines) out += SJ(l) + end;
  return out;
}

TEST(SpeechProgramSettings, RewriteTable) {
  // The fields are volume, speed and voice, as the argument test's /V, /S and /T show. In the
  // table, voice 2 turns "声色2" on and every other voice line off.
  const SpeechProgramValues v{80, 120, 2};
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  } cases[] = {
      {"older format",
       Lines({"[Softalk]", "lblW読音量\t50", "lblW読速度\t100", "opt声色0\ttrue", "opt声色2\tFalse", "chkFILE\t\t0",
              "chkENT\t\t0", "other\tline"}),
       Lines({"[Softalk]", "lblW読音量\t80", "lblW読速度\t120", "opt声色0\tFalse", "opt声色2\tTrue", "chkFILE\t\t1",
              "chkENT\t\t1", "other\tline"})},
      {"newer format",
       Lines({"rdo声色1\tTrue", "rdo声色2\tFalse", "lblW読速度\t1", "chkFILE\tFalse", "chkENT\tFalse"}, "\n"),
       Lines({"rdo声色1\tFalse", "rdo声色2\tTrue", "lblW読速度\t120", "chkFILE\tTrue", "chkENT\tTrue"}, "\n")},
      {"neither format: volume and speed only",
       Lines({"lblW読音量\t5", "chkFILE\tx", "opt声色9\ttrue"}), Lines({"lblW読音量\t80", "chkFILE\tx", "opt声色9\ttrue"})},
      {"no line break at the end", SJ("lblW読音量\t1\r\nlast"), SJ("lblW読音量\t80\r\nlast")},
      {"empty", "", ""},
  };
  // Both sides go back to UTF-8 so that a failure prints readable text.
  for (const Case& c : cases)
    EXPECT_EQ(platform::SjisToUtf8(RewriteSpeechProgramSettings(c.file, v)), platform::SjisToUtf8(c.expected)) << c.name;
}

TEST(SpeechProgramSettings, LinesPastTheEditedOnesAreKept) {
  std::string file;
  // 10005 plain lines push the volume line past the first 10000 lines. The rewrite leaves it
  // alone, so the output must match the input byte for byte.
  for (int i = 0; i < 10005; ++i) file += "line" + std::to_string(i) + "\n";
  file += SJ("lblW読音量\t1\n");
  const std::string out = RewriteSpeechProgramSettings(file, {80, 120, 0});
  EXPECT_EQ(out, file);  // the volume line lies past 10000 lines: not edited, not lost
}

TEST(SpeechProgramArguments, TheTwoForms) {
  const SpeechProgramValues v{60, 110, 3};
  // The softalk.exe form starts with /play, trims the outer blanks and turns katakana into
  // hiragana. The SofTalkW.exe form below keeps the katakana and has no /play.
  EXPECT_EQ(SpeechProgramArguments("/opt/Softalk/softalk.exe", SJ("  カタカナの見出し 12時5分 "), v),
            (std::vector<std::string>{"/play", "/V:60", "/S:110", "/T:3", "/W:かたかなの見出し 12時5分"}));
  EXPECT_EQ(SpeechProgramArguments("/opt/Softalk/SofTalkW.exe", SJ("カタカナ"), v),
            (std::vector<std::string>{"/V:60", "/S:110", "/T:3", "/W:カタカナ"}));
}

// A speech program that records its arguments, one file per run, after
// `seconds` of "speaking".
std::string RecordingProgram(const test::TempFolder& dir, const std::string& seconds) {
  // The script sleeps, counts the run-* files already there to choose its own n, and writes one
  // argument per line into run-n. So the first finished run writes run-0 and the next writes
  // run-1.
  const std::string path = dir / "speak";
  test::WriteFile(path, "#!/bin/sh\nsleep " + seconds + "\nn=$(ls " + dir.path() +
                            "/run-* 2>/dev/null | wc -l)\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                            dir.path() + "/run-$n\n");
  QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

TEST(SpeechProgramRunner, RunsTheProgramWithItsArguments) {
  test::TempFolder dir;
  SpeechProgramRunner runner;
  // Spaces, a semicolon and "rm -rf x" arrive as a single recorded argument, unsplit.
  runner.Run(RecordingProgram(dir, "0"), {"/V:1", "/W:今日の ニュース; rm -rf x"});
  ASSERT_TRUE(WaitUntil([&] { return !runner.Running(); }));
  EXPECT_EQ(test::ReadFile(dir / "run-0"), "/V:1\n/W:今日の ニュース; rm -rf x\n");
}

TEST(SpeechProgramRunner, OneAtATimeTheNewestWaits) {
  test::TempFolder dir;
  SpeechProgramRunner runner;
  const std::string program = RecordingProgram(dir, "0.3");
  // "one" starts at once. "two" and then "three" arrive while it speaks; "three" takes the waiting
  // place from "two", so only two runs happen.
  runner.Run(program, {"one"});
  runner.Run(program, {"two"});
  runner.Run(program, {"three"});
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QString::fromStdString(dir / "run-1")) && !runner.Running(); }));
  // Gives a third run 400 ms more to appear as run-2, which it must not do.
  test::RunEventsFor(400);
  EXPECT_EQ(test::ReadFile(dir / "run-0"), "one\n");
  EXPECT_EQ(test::ReadFile(dir / "run-1"), "three\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir / "run-2")));
}

TEST(SpeechProgramRunner, AHangingProgramIsEndedAndTheNextTextRuns) {
  test::TempFolder dir;
  SpeechProgramRunner runner;
  // With this limit, the 60-second sleep below must be ended and "after" recorded within 6000 ms.
  runner.SetLimits({1500});  // room for the recorder on a busy machine
  // exec replaces the shell with sleep, so the process the runner started is the sleep itself.
  test::WriteFile(dir / "hang", "#!/bin/sh\nexec sleep 60\n");
  QFile::setPermissions(QString::fromStdString(dir / "hang"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QElapsedTimer clock;
  clock.start();
  runner.Run(dir / "hang", {"a"});
  runner.Run(RecordingProgram(dir, "0"), {"after"});
  ASSERT_TRUE(WaitUntil([&] { return !runner.Running(); }, 8000));
  EXPECT_LT(clock.elapsed(), 6000);
  EXPECT_EQ(test::ReadFile(dir / "run-0"), "after\n");
}

TEST(SpeechProgramRunner, AMissingOrUnrunnableProgramEndsAtOnce) {
  test::TempFolder dir;
  test::WriteFile(dir / "not-a-program", "text");
  SpeechProgramRunner runner;
  // One path does not exist and the other is a text file without execute permission. Each must
  // leave Running() false within 3000 ms.
  for (const std::string& program : {dir / "missing", dir / "not-a-program"}) {
    runner.Run(program, {"x"});
    EXPECT_TRUE(WaitUntil([&] { return !runner.Running(); }, 3000)) << program;
  }
}

TEST(SpeechProgramRunner, CloseEndsTheProgramAndDropsTheWaitingText) {
  test::TempFolder dir;
  SpeechProgramRunner runner;
  const std::string program = RecordingProgram(dir, "30");
  runner.Run(program, {"long"});
  runner.Run(program, {"waiting"});
  test::RunEventsFor(100);
  // The 30-second script is still speaking here and "waiting" is queued. The second check, 200 ms
  // later, shows that the dropped text was not started after Close.
  runner.Close();
  EXPECT_FALSE(runner.Running());
  test::RunEventsFor(200);
  EXPECT_FALSE(runner.Running());
}

}  // namespace
}  // namespace lumetra
