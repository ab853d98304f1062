/*
 * Runs one POP3 session for one account as a state machine fed from the network. Feed splits the
 * received bytes into lines, and OnLine acts on each line according to state_: greeting, then
 * USER/PASS or APOP, then STAT, then UIDL or LIST, then optional TOP reads and DELE commands, and
 * finally QUIT. The session merges what the server lists into the shared MailList and MailAccounts
 * tables. It drops records the server no longer has and appends new ones. Results and flags go
 * into the caller's MailCheckResult. Commands, protocol lines, refused logins and closing all go
 * through the Client reference. Close sets the Closed state, and after that all input is ignored.
 */
#include "mail/pop3_session.h"

#include <QCryptographicHash>
#include <algorithm>

#include "mail/mail_files.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::FieldText;
using platform::SetFieldText;
using platform::SjisAsciiLower;
using platform::SjisEqualsIgnoreCase;
using platform::TrimBlanks;

namespace {

// Only the first three characters are compared, so "-ER" matches "-ERR" and a line shorter than
// three characters matches neither.
bool Positive(std::string_view line) { return line.substr(0, 3) == "+OK"; }
bool Negative(std::string_view line) { return line.substr(0, 3) == "-ER"; }

// The first run of digits; -1 when there is none.
int64_t FirstNumber(std::string_view text) {
  // For example, " 12 3400" yields 12.
  const size_t start = text.find_first_of("0123456789");
  if (start == std::string_view::npos) return -1;
  int64_t value = 0;
  for (size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The value is clamped so that later int32 casts stay in range; "99999999999" yields
    // 2147483647.
    if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return value;
}

}  // namespace

const char* SessionStateName(SessionState state) {
  switch (state) {
    case SessionState::Greeting: return "Greeting";
    case SessionState::UserSent: return "UserSent";
    case SessionState::AuthSent: return "AuthSent";
    case SessionState::StatSent: return "StatSent";
    case SessionState::ListSent: return "ListSent";
    case SessionState::Listing: return "Listing";
    case SessionState::PickNext: return "PickNext";
    case SessionState::Reading: return "Reading";
    case SessionState::Deleting: return "Deleting";
    case SessionState::Quitting: return "Quitting";
    case SessionState::Closed: return "Closed";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

Pop3Session::Pop3Session(int account, std::string user, std::string password, Client& client,
                         MailCheckResult& result, const SessionOptions& options, const SpamLists& spam)
    : account_(account),
      user_(std::move(user)),
      password_(std::move(password)),
      client_(client),
      result_(result),
      options_(options),
      judge_(spam),
      decoder_(&judge_) {
  // Clearing the count here means a session that fails before STAT leaves the account at 0.
  MailAccounts().Item(account_).MessageCount = 0;
}

// APOP digest: the MD5 of the greeting stamp (angle brackets included) followed by the password,
// as lowercase hex.
std::string Pop3Session::ApopDigest(std::string_view stamp, std::string_view password) {
  QByteArray data(stamp.data(), static_cast<qsizetype>(stamp.size()));
  data.append(password.data(), static_cast<qsizetype>(password.size()));
  return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toStdString();
}

std::string Pop3Session::Name() { return MailAccounts().ShownName(account_); }

bool Pop3Session::IsOwn(int index) { return MailList().Item(index).AccountIndex == account_; }

void Pop3Session::Send(const std::string& command, bool password) { client_.SendCommand(command, password); }

// Only the first error per account is shown until ReadTop clears ErrorShown. checkError is set on
// every call.
void Pop3Session::ErrorLine(const std::string& text) {
  MailAccount& a = MailAccounts().Item(account_);
  if (!a.ErrorShown) result_.lines.push_back(text);
  result_.checkError = true;
  a.ErrorShown = 1;
}

// Idempotent, so the client is told to close only once.
void Pop3Session::Close() {
  if (state_ == SessionState::Closed) return;
  state_ = SessionState::Closed;
  client_.CloseSession();
}

void Pop3Session::Quit() {
  // Before login (Greeting) or after QUIT was already sent there is nothing to wait for, so the
  // connection closes directly.
  if (state_ == SessionState::Quitting || state_ == SessionState::Greeting || state_ == SessionState::Closed) {
    Close();
    return;
  }
  state_ = SessionState::Quitting;
  Send("QUIT");
}

void Pop3Session::Feed(std::string_view bytes) {
  if (state_ == SessionState::Closed) return;
  received_ += static_cast<int64_t>(bytes.size());
  // The count covers the whole session, so a server that never ends its reply is cut off once
  // maxSessionBytes is exceeded.
  if (received_ > options_.maxSessionBytes) {
    ErrorLine(SJ("POP : ") + Name() + SJ("のサーバーが終わりのない応答を送ってきました"));
    Close();
    return;
  }
  lines_.Feed(bytes, [this](std::string_view line) {
    // OnLine may close the session partway through a chunk; the remaining lines of that chunk are
    // then dropped.
    if (state_ != SessionState::Closed) OnLine(line);
  });
}

// Returns true only when QUIT was sent and a reply is awaited, and false when the session is
// closed.
bool Pop3Session::Watchdog() {
  if (state_ == SessionState::Closed) return false;
  if (state_ == SessionState::Quitting) {
    Close();
    return false;
  }
  ErrorLine(SJ("POP : ") + Name() + SJ("のサーバーから応答がありません"));
  if (state_ == SessionState::Greeting) {
    Close();
    return false;
  }
  state_ = SessionState::Quitting;
  Send("QUIT");
  return true;
}

void Pop3Session::ConnectionLost() {
  if (state_ == SessionState::Closed) return;
  // A disconnect after QUIT is expected and is not reported.
  if (state_ != SessionState::Quitting) ErrorLine(SJ("POP : ") + Name() + SJ("との接続が途中で切れました"));
  Close();
}

void Pop3Session::OnLine(std::string_view raw) {
  // Once the TOP status has arrived, lines are mail text. They go to the decoder untrimmed and are
  // not treated as status lines.
  if (state_ == SessionState::Reading && !awaitingTopStatus_) {
    // The header lines of a mail are not shown on the protocol trail.
    if (raw == ".") {
      EndOfMail();
      return;
    }
    // Dot-stuffed lines lose their first dot.
    if (raw.size() > 1 && raw[0] == '.') raw.remove_prefix(1);
    decoder_.ParseRawLine(raw);
    return;
  }
  const std::string_view line = TrimBlanks(raw);
  if (line.empty()) return;
  client_.ProtocolLine(line);
  const bool ok = Positive(line);
  const bool err = Negative(line);
  const std::string reply(line);

  switch (state_) {
    case SessionState::Greeting: {
      if (err) {
        ErrorLine(SJ("POP : ") + Name() + SJ("に接続できませんでした"));
        Quit();
        return;
      }
      if (!ok) return;
      const size_t lt = line.find('<');
      // APOP is used only when the account asks for it and the greeting carries a stamp; otherwise
      // the session falls back to USER/PASS.
      if (MailAccounts().Item(account_).AuthType == 1 && lt != std::string_view::npos) {
        const size_t gt = line.find('>', lt);
        // In "+OK ready <12.34@host>" the stamp is "<12.34@host>". Without a '>', the rest of the
        // line is taken.
        const std::string_view stamp = line.substr(lt, gt == std::string_view::npos ? gt : gt - lt + 1);
        state_ = SessionState::AuthSent;
        Send("APOP " + user_ + " " + ApopDigest(stamp, password_));
      } else {
        state_ = SessionState::UserSent;
        Send("USER " + user_);
      }
      return;
    }
    case SessionState::UserSent:
      if (ok) {
        state_ = SessionState::AuthSent;
        // The true flag tells the client that this command carries the password.
        Send("PASS " + password_, true);
      } else if (err) {
        ErrorLine(SJ("POP : ") + reply);
        Quit();
      }
      return;
    case SessionState::AuthSent:
      if (ok) {
        state_ = SessionState::StatSent;
        Send("STAT");
      } else if (err) {
        // A mailbox in use ("lock") is passed over silently; another
        // refusal is shown and the password may be entered again.
        state_ = SessionState::Quitting;
        if (SjisAsciiLower(reply).find("lock") == std::string::npos) client_.LoginRefused(reply);
        Close();
      }
      return;
    case SessionState::StatSent: {
      if (err) {
        ErrorLine(SJ("POP : ") + reply);
        Quit();
        return;
      }
      if (!ok) return;
      // For "+OK 5 12345" the count is 5; a missing number gives 0.
      const int64_t count = std::max<int64_t>(0, FirstNumber(line.substr(3)));
      MailAccounts().Item(account_).MessageCount = static_cast<int32_t>(count);
      if (count == 0) {
        TMaillist& mails = MailList();
        for (int i = mails.Count - 1; i >= 0; --i)
          if (mails.Item(i).AccountIndex == account_ || mails.Item(i).AccountIndex >= MailAccounts().Count) RemoveRecord(i);
        Quit();
        return;
      }
      // UidlUsable picks UIDL over LIST.
      uidl_ = MailAccounts().Item(account_).UidlUsable == 1;
      state_ = SessionState::ListSent;
      Send(uidl_ ? "UIDL" : "LIST");
      return;
    }
    case SessionState::ListSent:
      if (ok) {
        if (uidl_) {
          TMaillist& mails = MailList();
          uidIndex_.clear();
          // Records without an id cannot be matched; they go.
          for (int i = mails.Count - 1; i >= 0; --i)
            if (IsOwn(i) && FieldText(mails.Item(i).Uid).empty()) RemoveRecord(i);
          for (int i = 0; i < mails.Count; ++i) {
            if (!IsOwn(i)) continue;
            // Every own record starts at -1; ListingLine gives a number to each one the server
            // still lists. EndListing then removes those still at -1.
            mails.Item(i).MessageNo = -1;
            // Keys are lowercased, so ids match without regard to ASCII case.
            uidIndex_.emplace(SjisAsciiLower(FieldText(mails.Item(i).Uid)), i);
          }
        }
        appended_ = 0;
        state_ = SessionState::Listing;
      } else if (err) {
        if (uidl_) {
          // The next visit, at once, lists with LIST.
          MailAccounts().Item(account_).UidlUsable = 0;
          result_.retryAccount = true;
        } else {
          ErrorLine(SJ("POP : ") + reply);
        }
        Quit();
      }
      return;
    case SessionState::Listing:
      if (line == ".")
        EndListing();
      else if (uidl_)
        ListingLine(line);
      return;
    case SessionState::Reading:
      // The status line of a TOP.
      if (ok) {
        awaitingTopStatus_ = false;
      } else if (err) {
        ErrorLine(SJ("POP : ") + reply);
        Quit();
      }
      return;
    case SessionState::Deleting:
      if (ok) {
        PickNext();
      } else if (err) {
        ErrorLine(SJ("POP : ") + reply);
        Quit();
      }
      return;
    case SessionState::Quitting:
      if (err) ErrorLine(SJ("POP : ") + reply);
      if (ok || err) Close();
      return;
    // PickNext is a passing state that expects no reply.
    case SessionState::PickNext:
    case SessionState::Closed: return;
  }
}

void Pop3Session::ListingLine(std::string_view line) {
  const size_t blank = line.find_first_of(" \t");
  if (blank == std::string_view::npos) return;
  // In "3 abc123" the number is 3 and the uid is "abc123".
  const int64_t number = FirstNumber(line.substr(0, blank));
  const int32_t count = MailAccounts().Item(account_).MessageCount;
  // Only the messages STAT announced: a server cannot grow the list at will.
  if (number < 1 || number > count) return;
  std::string uid(TrimBlanks(line.substr(blank + 1)));
  // The uid is cut to at most 40 bytes by SjisPrefixLength.
  uid.resize(platform::SjisPrefixLength(uid, 40));
  if (uid.empty()) return;
  TMaillist& mails = MailList();
  const std::string key = SjisAsciiLower(uid);
  if (auto found = uidIndex_.find(key); found != uidIndex_.end()) {
    MailRecord& r = mails.Item(found->second);
    r.MessageNo = static_cast<int32_t>(number);
    // Spam whose deletion was marked as sent (2) but which is still listed goes back to 1, so
    // PickNext sends its DELE again.
    if (r.SpamVerdict == 1 && r.DeleteMark == 2) r.DeleteMark = 1;
    return;
  }
  // New records are capped at the STAT count.
  if (appended_ >= count) return;
  MailRecord r = mails.Item(mails.Count);  // the spare record, initialised
  r.AccountIndex = static_cast<uint8_t>(account_);
  r.NewState = 1;
  r.MessageNo = static_cast<int32_t>(number);
  r.SpamVerdict = 0;
  r.DeleteMark = 0;
  SetFieldText(r.Uid, uid);
  uidIndex_.emplace(key, mails.Append(r));
  ++appended_;
}

void Pop3Session::EndListing() {
  TMaillist& mails = MailList();
  // In LIST mode the waiting count is the STAT count. In UIDL mode it is recounted below as the
  // own records still marked new.
  int waiting = MailAccounts().Item(account_).MessageCount;
  if (uidl_) {
    for (int i = mails.Count - 1; i >= 0; --i)
      if (IsOwn(i) && mails.Item(i).MessageNo == -1) RemoveRecord(i);
    waiting = 0;
    for (int i = 0; i < mails.Count; ++i)
      if (IsOwn(i) && mails.Item(i).NewState > 0) ++waiting;
  }
  uidIndex_.clear();
  if (options_.headRead) {
    cursor_ = 0;
    if (uidl_) {
      PickNext();
    } else {
      // Without ids, every message from 1 to the count is read in order, and EndOfMail matches
      // each one to a record.
      currentRecord_ = 0;
      currentMessageNo_ = 1;
      ReadTop(1);
    }
    return;
  }
  if (waiting > 0) {
    result_.lines.push_back(Name() + SJ("に ") + std::to_string(waiting) + SJ("通きてます"));
    // Bit 2 is set when the account names a mailer, bit 1 otherwise.
    result_.mailerToLaunch |= MailAccounts().Item(account_).MailerNo != 0 ? 2 : 1;
  }
  Quit();
}

void Pop3Session::RemoveRecord(int index) {
  TMaillist& mails = MailList();
  if (index < 0 || index >= mails.Count) return;
  // Later records shift down one place and the freed last slot is re-initialised.
  for (int i = index; i + 1 < mails.Count; ++i) mails.Item(i) = mails.Item(i + 1);
  --mails.Count;
  mails.InitMail(mails.Count);
  // The cursor keeps pointing at the same next record: with a cursor of 5, removing record 2
  // leaves it at 4.
  if (index < cursor_) --cursor_;
}

void Pop3Session::ReadTop(int messageNo) {
  state_ = SessionState::Reading;
  awaitingTopStatus_ = true;
  decoder_.ResetMailScratch();
  MailAccounts().Item(account_).ErrorShown = 0;
  // With dataDisp the request is for the header plus 8 body lines; otherwise it is for the header
  // only.
  Send("TOP " + std::to_string(messageNo) + (options_.dataDisp ? " 8" : " 0"));
}

// Handles one step at a time: one pending deletion, or else the next new record from cursor_. The
// reply to DELE comes back here, and FinishAccount ends the loop.
void Pop3Session::PickNext() {
  state_ = SessionState::PickNext;
  TMaillist& mails = MailList();
  // Spam the user confirmed goes first, one DELE at a time.
  for (int i = 0; i < mails.Count; ++i) {
    MailRecord& r = mails.Item(i);
    if (!IsOwn(i) || r.MessageNo < 1) continue;
    if (r.SpamVerdict == 3 || (r.SpamVerdict == 1 && r.DeleteMark == 1)) {
      r.DeleteMark = 2;
      const int32_t number = r.MessageNo;
      // The record leaves the list before DELE is sent, so a later failure does not bring it back.
      RemoveRecord(i);
      state_ = SessionState::Deleting;
      Send("DELE " + std::to_string(number));
      return;
    }
  }
  for (int i = std::max(0, cursor_); i < mails.Count; ++i) {
    if (IsOwn(i) && mails.Item(i).NewState == 1 && mails.Item(i).MessageNo >= 1) {
      currentRecord_ = i;
      ReadTop(mails.Item(i).MessageNo);
      return;
    }
  }
  FinishAccount();
}

void Pop3Session::EndOfMail() {
  decoder_.Finish();
  TMaillist& mails = MailList();
  const MailScratch& s = decoder_.Scratch();
  int index = currentRecord_;
  if (!uidl_) {
    // Without ids a mail is recognised by its sender, subject and message id.
    const std::string from(TrimBlanks(s.FromText.empty() ? s.ReplyToText : s.FromText));
    const std::string subject(TrimBlanks(s.SubjectText));
    auto same = [](std::string_view field, const std::string& value, size_t limit) {
      // An empty decoded value matches any record. Each field is compared up to its limit,
      // ignoring case.
      return value.empty() || SjisEqualsIgnoreCase(field.substr(0, limit),
                                                   std::string_view(value).substr(0, platform::SjisPrefixLength(value, limit)));
    };
    index = -1;
    for (int i = 0; i < mails.Count && index < 0; ++i) {
      const MailRecord& r = mails.Item(i);
      if (IsOwn(i) && same(FieldText(r.From), from, 120) && same(FieldText(r.Subject), subject, 120) &&
          same(FieldText(r.MessageId), s.MessageIdText, 79))
        index = i;
    }
    if (index < 0) {
      // With no matching record, a new one is appended and marked new.
      MailRecord r = mails.Item(mails.Count);
      r.NewState = 1;
      index = mails.Append(r);
    }
    mails.Item(index).MessageNo = currentMessageNo_;
  }
  if (index < 0 || index >= mails.Count) {
    Quit();
    return;
  }
  MailRecord& r = mails.Item(index);
  decoder_.FillRecord(r, client_.Now());
  r.AccountIndex = static_cast<uint8_t>(account_);
  r.SpamVerdict = static_cast<uint8_t>(decoder_.Verdict());
  r.Hidden = 0;
  if (r.SpamVerdict == 1 && r.DeleteMark == 0) result_.spamFound = true;
  // Mails of equal time keep their list order.
  r.ReceivedTime += (index / 3600 % 24) / 24.0 + (index / 60 % 60) / 1440.0 + (index % 60) / 86400.0;
  readAny_ = true;

  if (!uidl_) {
    // Message numbers run from 1 to the STAT count; after the last one the account is finished.
    if (currentMessageNo_ < MailAccounts().Item(account_).MessageCount) {
      ++currentMessageNo_;
      ReadTop(currentMessageNo_);
    } else {
      FinishAccount();
    }
    return;
  }
  if (r.SpamVerdict == 3) {
    // A rule deletes it at once: it never reaches the list.
    r.DeleteMark = 3;
    const int32_t number = r.MessageNo;
    // RemoveRecord then lowers the cursor back to index, which is where the next record has moved.
    cursor_ = index + 1;
    RemoveRecord(index);
    state_ = SessionState::Deleting;
    Send("DELE " + std::to_string(number));
    return;
  }
  cursor_ = index + 1;
  PickNext();
}

void Pop3Session::FinishAccount() {
  // The list is sorted only when a mail was read in this session.
  if (readAny_) SortMailList();
  TMaillist& mails = MailList();
  for (int i = 0; i < mails.Count; ++i) {
    const MailRecord& r = mails.Item(i);
    // AccountLines is called at most once, and only if some visible own record is new (state 1 or
    // 3).
    if (IsOwn(i) && !r.Hidden && (r.NewState == 1 || r.NewState == 3)) {
      client_.AccountLines(account_);
      break;
    }
  }
  Quit();
}

// Copies the records out, sorts them by date plus time, and writes them back. The stable sort
// keeps the order of equal times.
void SortMailList() {
  TMaillist& mails = MailList();
  std::vector<MailRecord> records;
  records.reserve(static_cast<size_t>(std::max(0, mails.Count)));
  for (int i = 0; i < mails.Count; ++i) records.push_back(mails.Item(i));
  std::stable_sort(records.begin(), records.end(), [](const MailRecord& a, const MailRecord& b) {
    return a.ReceivedDate + a.ReceivedTime < b.ReceivedDate + b.ReceivedTime;
  });
  for (int i = 0; i < mails.Count; ++i) mails.Item(i) = records[static_cast<size_t>(i)];
}

}  // namespace lumetra
