#pragma once
// The account page of the options dialog edits the mail account list in
// place: the fields of one account, adding, renewing and deleting accounts.
// The seen mails name their account by index, so the page remembers where
// each row came from and, when its edits are kept, moves the seen mails
// with their accounts (those of a deleted account go).
#include <string>
#include <vector>

#include "mail/mail_files.h"

namespace lumetra {

// One account as the page's fields show it; texts Shift_JIS, the password plain.
struct AccountFields {
  std::string server;
  std::string userName;
  std::string password;
  std::string displayName;
  bool paused = false;
  int authType = 0;  // 0 "標準", 1 "APOP", 2 "SSL"
  int mailer = 0;    // 0 "メーラー１", 1 "メーラー２"
  bool operator==(const AccountFields&) const = default;
};

AccountFields ReadAccountFields(const MailAccount& account);
// Server and user name at most 80 bytes, display name at most 160 (as far
// as the record holds), password at most 30 bytes, scrambled.
void WriteAccountFields(MailAccount& account, const AccountFields& fields);

// The account list being edited and, for each row, the index it had when
// the editing began (-1 for a new one).
class AccountEditing {
 public:
  explicit AccountEditing(TIPlist4& accounts);

  int Count() const { return accounts_.Count; }
  // "追加→": writes the fields into `selected`, or appends an account when
  // none is selected; nothing without a server. The row written, or -1.
  int AddOrUpdate(int selected, const AccountFields& fields);
  // Leaving a field: that field into the selected account at once.
  void StoreField(int selected, const AccountFields& fields);
  // "削除": removes the row, the later ones move up.
  void Delete(int index);
  // The edits are kept: the seen mails follow their accounts; the rows are
  // then their own origin.
  void Commit(TMaillist& mails);
  // The edits are dropped (the file is read again): the rows are as they were.
  void Restart();

 private:
  TIPlist4& accounts_;
  std::vector<int> origin_;
  int startCount_ = 0;
};

}  // namespace lumetra
