// The POP3 dialogue with a hostile server: the input is the server's side of
// a session, cut into pieces at 0xFF bytes and fed as they come, so replies
// split anywhere, oversized lines, odd listings and mails reach every state.
// The session must neither crash nor keep more mail records than the list
// can hold, and a session that ends must say so once.
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/mail_files.h"
#include "mail/pop3_session.h"
#include "mail/spam_rules.h"

using namespace lumetra;

namespace {

class Client final : public Pop3Session::Client {
 public:
  void SendCommand(const std::string&, bool) override { ++commands; }
  void CloseSession() override { ++closes; }
  void LoginRefused(const std::string&) override {}
  void AccountLines(int) override {}
  LocalMoment Now() override { return LocalMoment{}; }
  int commands = 0;
  int closes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  MailAccounts().Count = 0;
  MailAccounts().InitAccount(0);
  MailAccount account = MailAccounts().Item(0);
  account.AuthType = static_cast<uint8_t>(data[0] % 3);
  account.UidlUsable = static_cast<uint8_t>(data[0] & 4 ? 1 : 0);
  MailAccounts().Append(account);
  MailList().Count = 0;
  MailList().InitMail(0);

  SpamLists spam;
  spam.spam = {"Subject:win", "From:@spam.example"};
  spam.exclusions = {"From:friend@"};
  SessionOptions options;
  options.headRead = (data[0] & 8) == 0;
  options.dataDisp = (data[0] & 16) == 0;
  options.maxSessionBytes = 1 << 16;
  Client client;
  MailCheckResult result;
  Pop3Session session(0, "user", "secret", client, result, options, spam);

  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty() && !session.Finished()) {
    const size_t cut = rest.find('\xff');
    session.Feed(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (data[0] & 32) session.Watchdog();
  }
  if (!session.Finished()) session.ConnectionLost();
  if (!session.Finished() || client.closes != 1) std::abort();
  if (MailList().Count < 0 || MailList().Count > MailList().Capacity()) std::abort();
  return 0;
}
