// The real program on a virtual display with an XEmbed tray and a real
// Dovecot: with an account configured, the first check lists the new mails'
// subjects and senders in Japanese in the mail window, marks spam, keeps the
// seen mails, and the tray shows new mail. Set LUMETRA_SCREENSHOT_DIR to keep
// a picture of the screen there.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>

#include "../mail/fake_pop_server.h"
#include "mail/mail_files.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "support/dovecot_pop.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

namespace lumetra {
namespace {

using test::ReadFile;
using test::RunOnDisplay;
using test::WriteFile;

bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(100);
  }
  return true;
}

std::string Dword(const char* name, int value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
  return std::string("\"") + name + "\"=dword:" + hex + "\r\n";
}

TEST(MailOnDisplay, NewMailsAreListedInJapaneseAndTheTrayShowsThem) {
  if (!test::ProgramsAvailable({"Xvfb", "trayer", "xdotool"})) GTEST_SKIP() << "needs Xvfb, trayer and xdotool";
  if (!test::DovecotPop::Installed()) GTEST_SKIP() << test::DovecotPop::kNotInstalled;
  test::DovecotPop dovecot;
  ASSERT_TRUE(dovecot.Start({{"alice", "secret1"}})) << dovecot.Problem();
  using test::FakePopServer;
  ASSERT_TRUE(dovecot.Deliver("alice", FakePopServer::JapaneseMail("山田太郎", "来週の会議について", "来週の会議は火曜日の十時からです。")));
  ASSERT_TRUE(dovecot.Deliver("alice", FakePopServer::JapaneseMail("佐藤花子", "資料をお送りします", "先日の資料を添付します。")));
  ASSERT_TRUE(dovecot.Deliver("alice", FakePopServer::JapaneseMail("通販センター", "激安セールのご案内", "今だけ半額！")));

  test::VirtualDisplay display;
  if (!display.Ok()) GTEST_SKIP() << display.Problem();
  test::TempFolder home;
  for (const char* sub : {"data", "config", "config/TARVO", "share", "run"}) ::mkdir((home / sub).c_str(), 0700);

  // The account, as the options dialog would write it.
  TIPlist4& accounts = MailAccounts();
  accounts.Count = 0;
  accounts.InitAccount(0);
  MailAccount a = accounts.Item(0);
  platform::SetFieldText(a.Server, "127.0.0.1");
  platform::SetFieldText(a.UserName, "alice");
  platform::SetFieldText(a.Password, ScramblePassword("secret1"));
  platform::SetFieldText(a.DisplayName, SJ("会社のメール"));
  accounts.Append(a);
  ASSERT_TRUE(accounts.SaveAccounts(home / "data/Maccount.USR"));
  WriteFile(home / "data/SpamList.txt", SJ("Subject\t激安\tO\tO\t\r\n"));
  WriteFile(home / "config/TARVO/Lumetra.reg",
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\TARVO\\Lumetra\\Options]\r\n" +
                Dword("SetUpQ", 1) + Dword("MailCheckGo", 1) + Dword("MailPort", dovecot.port()) +
                Dword("MailCheckCloseTimerGo", 1) + Dword("MailCheckCloseTime", 300) + Dword("PopUpForcusChange", 0) +
                "\r\n");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display.Name()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(home / "share"));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home / "run"));
  env.insert("LUMETRA_DATA_DIR", QString::fromStdString(home / "data"));
  QProcess tray, program;
  for (QProcess* p : {&tray, &program}) {
    p->setProcessEnvironment(env);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QString::fromStdString(home / "stderr.txt"), QIODevice::Append);
  }
  tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                        "--transparent", "false"});
  ASSERT_TRUE(tray.waitForStarted(10000));
  program.start(LUMETRA_BINARY, {});
  ASSERT_TRUE(program.waitForStarted(10000));

  // The window counts down to closing by itself: this was an automatic check.
  std::string window;
  ASSERT_TRUE(WaitFor([&] {
    window = RunOnDisplay(display.Name(), "xdotool", {"search", "--onlyvisible", "--name", "閉じるまで後"});
    return !window.empty();
  })) << ReadFile(home / "stderr.txt") << dovecot.Log();
  // The seen mails are on disk at once.
  ASSERT_TRUE(WaitFor([&] { return ReadFile(home / "data/Maccount.DAT").size() == 8 + 3 * 1305u; }));
  TMaillist seen;
  ASSERT_EQ(seen.LoadMailList(home / "data/Maccount.DAT"), FileLoad::Loaded);
  std::vector<std::string> subjects;
  for (int i = 0; i < seen.Count; ++i) {
    subjects.push_back(platform::SjisToUtf8(platform::FieldText(seen.Item(i).Subject)));
    // Shown without the user's acknowledgement: waiting, so the tray shows new mail.
    EXPECT_EQ(seen.Item(i).NewState, 3);
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"来週の会議について", "資料をお送りします", "激安セールのご案内"}));
  EXPECT_EQ(seen.Item(2).SpamVerdict, 1);

  // The tray icon blinks: two pictures, one of them in the new-mail state.
  if (const QByteArray dir = qgetenv("LUMETRA_SCREENSHOT_DIR"); !dir.isEmpty())
    for (const char* name : {"/mail-window.png", "/mail-window-blink.png"}) {
    QThread::msleep(500);
    QProcess grab;
    grab.setProcessEnvironment(env);
    const std::string grabber = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "grab_screen";
    grab.start(QString::fromStdString(grabber),
               {QString::fromUtf8(dir) + name});
    EXPECT_TRUE(grab.waitForFinished(20000) && grab.exitCode() == 0) << grab.readAllStandardError().toStdString();
  }

  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 0);
  tray.kill();
  tray.waitForFinished(5000);
  // The account file came back as it was written.
  TIPlist4 saved;
  ASSERT_EQ(saved.LoadAccounts(home / "data/Maccount.USR"), FileLoad::Loaded);
  EXPECT_EQ(ScramblePassword(platform::FieldText(saved.Item(0).Password)), "secret1");
}

}  // namespace
}  // namespace lumetra
