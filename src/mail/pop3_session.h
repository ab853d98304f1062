#pragma once
// The POP3 dialogue of one account, free of sockets and timers: bytes from
// the server go in through Feed, commands and the end of the session come
// out through the Client. It keeps the seen-mail list (MailList()) up to
// date: UIDL (or LIST) finds new and vanished mails, TOP reads the header
// and first lines of each new one, DELE removes spam the user confirmed or a
// rule deletes at once, QUIT ends it.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mail/mail_header.h"
#include "mail/spam_rules.h"

namespace lumetra {

enum class SessionState {
  Greeting, UserSent, AuthSent, StatSent, ListSent, Listing, PickNext, Reading, Deleting, Quitting, Closed
};
const char* SessionStateName(SessionState state);

// Cuts received bytes into reply lines. A line ends at a line feed; a
// carriage return ends its text; zero bytes are dropped; bytes beyond
// kMaxLine are dropped. An unfinished line waits for the next piece.
class Pop3LineAssembler {
 public:
  static constexpr size_t kMaxLine = 4096;
  template <typename Sink>
  void Feed(std::string_view bytes, Sink&& sink) {
    for (const char c : bytes) {
      if (c == '\n') {
        sink(std::string_view(line_));
        line_.clear();
        crSeen_ = false;
      } else if (c == '\r') {
        crSeen_ = true;
      } else if (c != '\0' && !crSeen_ && line_.size() < kMaxLine) {
        line_.push_back(c);
      }
    }
  }
  void Clear() {
    line_.clear();
    crSeen_ = false;
  }

 private:
  std::string line_;
  bool crSeen_ = false;
};

// The outcome of one check, shared by its sessions: the lines the mail
// window shows and what the check found.
struct MailCheckResult {
  std::vector<std::string> lines;  // program text
  bool checkError = false;         // some account failed
  bool spamFound = false;          // a newly read mail was judged spam
  bool retryAccount = false;       // visit the same account again at once
  int mailerToLaunch = 0;          // bit 1 mailer 1, bit 2 mailer 2
  void Clear() { *this = MailCheckResult{}; }
};

struct SessionOptions {
  bool headRead = true;  // "MailHeadRead": read new mails' headers with TOP
  bool dataDisp = true;  // "MailDataDisp": TOP with 8 body lines, else 0
  // A session that receives more than this is cut off (a runaway server).
  int64_t maxSessionBytes = 64ll << 20;
};

class Pop3Session {
 public:
  class Client {
   public:
    virtual ~Client() = default;
    // One command line (without CR LF). A password is not to be logged.
    virtual void SendCommand(const std::string& command, bool password) = 0;
    // The session is over: the connection is to be closed.
    virtual void CloseSession() = 0;
    // The server refused the login (not a "lock"): the reply to show; the
    // client may ask for the password again and set retryAccount.
    virtual void LoginRefused(const std::string& reply) = 0;
    // The account has mails to list: its block goes into the result lines.
    virtual void AccountLines(int account) = 0;
    // Each reply line, for the dial-up monitor's protocol trail.
    virtual void ProtocolLine(std::string_view) {}
    virtual LocalMoment Now() { return LocalMoment::Now(); }
  };

  Pop3Session(int account, std::string user, std::string password, Client& client, MailCheckResult& result,
              const SessionOptions& options, const SpamLists& spam);

  // Received bytes, in any pieces.
  void Feed(std::string_view bytes);
  // The server went silent: true when QUIT was sent and the watchdog should
  // give it one more period, false when the connection is to be closed now.
  bool Watchdog();
  // The connection ended without the session closing it.
  void ConnectionLost();

  SessionState State() const { return state_; }
  bool Finished() const { return state_ == SessionState::Closed; }
  int Account() const { return account_; }
  // MD5 of the time stamp followed by the password, 32 lowercase hex digits.
  static std::string ApopDigest(std::string_view stamp, std::string_view password);

 private:
  void OnLine(std::string_view line);
  void Send(const std::string& command, bool password = false);
  void ErrorLine(const std::string& text);
  void Quit();
  void Close();
  void ListingLine(std::string_view line);
  void EndListing();
  void PickNext();
  void ReadTop(int messageNo);
  void EndOfMail();
  void RemoveRecord(int index);
  void FinishAccount();
  bool IsOwn(int index);
  std::string Name();

  int account_;
  std::string user_, password_;
  Client& client_;
  MailCheckResult& result_;
  SessionOptions options_;
  SpamJudge judge_;
  MailHeaderDecoder decoder_;
  Pop3LineAssembler lines_;
  SessionState state_ = SessionState::Greeting;
  int64_t received_ = 0;
  bool uidl_ = true;
  bool awaitingTopStatus_ = false;
  int currentRecord_ = -1;
  int currentMessageNo_ = 0;
  int cursor_ = 0;         // PickNext looks for new mail from here on
  int appended_ = 0;       // records added by this listing
  bool readAny_ = false;   // a mail was read (the list is sorted at the end)
  std::unordered_map<std::string, int> uidIndex_;  // lower-cased id to record
};

// The whole list in the order of the mails' dates.
void SortMailList();

}  // namespace lumetra
