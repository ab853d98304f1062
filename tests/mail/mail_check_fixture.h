#pragma once
// A mail checker on a fresh data folder, lists and settings, with short time
// limits; the result the mail window would show and the message boxes are
// recorded, and the password dialog answers what the test says.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/settings.h"
#include "mail/mail_checker.h"
#include "mail/mail_files.h"
#include "mail/spam_rules.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace lumetra::test {

class MailCheckFixture : public testing::Test {
 public:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "mail_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    settings() = Settings();
    settings().MailCheckGo = true;
    settings().MailLog = true;
    app().DataFolder = folder.path();
    app().LocalAddress = "192.0.2.10";
    // Fresh lists: the spare slots too, which the next append fills.
    MailAccounts().Count = 0;
    MailAccounts().InitAccount(0);
    MailList().Count = 0;
    MailList().InitMail(0);
    textLists().SpamList.clear();
    textLists().SpamExList.clear();
    limits.watchdogMs = 400;
    limits.dialUpWatchdogMs = 400;
    limits.sessionMaxMs = 5000;
    checker = std::make_unique<MailChecker>();
    checker->SetLimits(limits);
    checker->SetDataFolder(folder.path());
    MailHooks hooks;
    hooks.showResult = [this](const MailResultDisplay& d) { shown.push_back(d); };
    hooks.askPassword = [this](const std::string& current) -> std::optional<std::string> {
      askedWith.push_back(current);
      return newPassword;
    };
    checker->SetHooks(std::move(hooks));
    previousPrompt = platform::SetPromptHandler([this](const platform::PromptRequest& r) {
      prompts.push_back(r);
      return r.defaultAnswer;
    });
  }

  void TearDown() override {
    checker.reset();
    platform::SetPromptHandler(previousPrompt);
  }

  int AddAccount(const std::string& server, const std::string& user, const std::string& password, int auth = 0,
                 const std::string& name = "") {
    MailAccounts().InitAccount(MailAccounts().Count);
    MailAccount a = MailAccounts().Item(MailAccounts().Count);
    platform::SetFieldText(a.Server, server);
    platform::SetFieldText(a.UserName, user);
    platform::SetFieldText(a.Password, ScramblePassword(password));
    platform::SetFieldText(a.DisplayName, name);
    a.AuthType = static_cast<uint8_t>(auth);
    return MailAccounts().Append(a);
  }

  // One check, as the user's "メールチェック"; true when it ended in time.
  bool RunCheck(int timeoutMs = 20000) {
    checker->CheckMailNow(true);
    return WaitUntil([this] { return !checker->CheckRunning(); }, timeoutMs);
  }

  // Every line the check produced, as UTF-8, one string.
  std::string Lines() const {
    std::string out;
    for (const std::string& line : checker->Result().lines) out += platform::SjisToUtf8(line) + "\n";
    return out;
  }
  std::string ShownText() const {
    std::string out;
    if (!shown.empty())
      for (const std::string& line : shown.back().lines) out += platform::SjisToUtf8(line) + "\n";
    return out;
  }

  std::vector<std::string> Uids() const {
    std::vector<std::string> uids;
    for (int i = 0; i < MailList().Count; ++i) uids.push_back(platform::FieldText(MailList().Item(i).Uid));
    return uids;
  }

  TempFolder folder;
  MailLimits limits;
  std::unique_ptr<MailChecker> checker;
  std::vector<MailResultDisplay> shown;
  std::vector<platform::PromptRequest> prompts;
  std::vector<std::string> askedWith;
  std::optional<std::string> newPassword;
  platform::PromptHandler previousPrompt;
};

}  // namespace lumetra::test
