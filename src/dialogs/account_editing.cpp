/*
 * Converts between a mail account record and the fields of the options page, and keeps track of
 * where each row of the account list came from while that list is edited in place. Adding appends
 * with origin -1, deleting removes the origin entry along with the row, and Restart sets the
 * origins back to 0..Count-1. Commit uses the origins to renumber each seen mail's AccountIndex,
 * drops the mails of deleted accounts, and then restarts the tracking.
 */
#include "dialogs/account_editing.h"

#include <algorithm>

#include "platform/fixed_text.h"

namespace lumetra {

using platform::FieldText;
using platform::SetFieldText;
using platform::SjisPrefixLength;

namespace {
// The cut is placed on a Shift_JIS character boundary, so a double-byte character is never split
// in half.
std::string Cut(const std::string& text, size_t bytes) { return text.substr(0, SjisPrefixLength(text, bytes)); }
}  // namespace

AccountFields ReadAccountFields(const MailAccount& a) {
  AccountFields f;
  f.server = FieldText(a.Server);
  f.userName = FieldText(a.UserName);
  // The same ScramblePassword call is used when reading and when writing the field, so reading
  // gives back the plain password.
  f.password = ScramblePassword(FieldText(a.Password));
  f.displayName = FieldText(a.DisplayName);
  f.paused = a.Paused != 0;
  // An auth type above 2 reads as 0, and any nonzero mailer number reads as 1.
  f.authType = a.AuthType <= 2 ? a.AuthType : 0;
  f.mailer = a.MailerNo == 0 ? 0 : 1;
  return f;
}

void WriteAccountFields(MailAccount& a, const AccountFields& f) {
  SetFieldText(a.Server, Cut(f.server, 80));
  SetFieldText(a.UserName, Cut(f.userName, 80));
  SetFieldText(a.DisplayName, Cut(f.displayName, 160));
  // A password byte that scrambles to zero would end the field early; such
  // bytes are control characters, never typed.
  SetFieldText(a.Password, ScramblePassword(Cut(f.password, 30)));
  a.AuthType = static_cast<uint8_t>(std::clamp(f.authType, 0, 2));
  a.Paused = f.paused ? 1 : 0;
  a.MailerNo = static_cast<int16_t>(f.mailer == 0 ? 0 : 1);
}

AccountEditing::AccountEditing(TIPlist4& accounts) : accounts_(accounts) { Restart(); }

void AccountEditing::Restart() {
  origin_.clear();
  startCount_ = std::max(0, accounts_.Count);
  for (int i = 0; i < accounts_.Count; ++i) origin_.push_back(i);
}

int AccountEditing::AddOrUpdate(int selected, const AccountFields& fields) {
  if (fields.server.empty()) return -1;
  if (selected < 0 || selected >= accounts_.Count) {
    // The slot just past the end is initialised and copied, then filled and appended; the origin
    // -1 marks the row as new.
    accounts_.InitAccount(accounts_.Count);
    MailAccount account = accounts_.Item(accounts_.Count);
    WriteAccountFields(account, fields);
    origin_.push_back(-1);
    return accounts_.Append(account);
  }
  WriteAccountFields(accounts_.Item(selected), fields);
  return selected;
}

void AccountEditing::StoreField(int selected, const AccountFields& fields) {
  if (selected < 0 || selected >= accounts_.Count) return;
  WriteAccountFields(accounts_.Item(selected), fields);
}

void AccountEditing::Delete(int index) {
  if (index < 0 || index >= accounts_.Count) return;
  // The later rows move up one place, and the now-unused last slot is reinitialised.
  for (int i = index; i + 1 < accounts_.Count; ++i) accounts_.Item(i) = accounts_.Item(i + 1);
  --accounts_.Count;
  accounts_.InitAccount(accounts_.Count);
  // The origin entry is removed in step with the row, so origin_[row] still describes that row.
  if (index < static_cast<int>(origin_.size())) origin_.erase(origin_.begin() + index);
}

void AccountEditing::Commit(TMaillist& mails) {
  // Where each former account is now.
  std::vector<int> now(static_cast<size_t>(startCount_), -1);
  for (size_t row = 0; row < origin_.size(); ++row) {
    const int was = origin_[row];
    if (was < 0) continue;
    if (static_cast<size_t>(was) < now.size()) now[static_cast<size_t>(was)] = static_cast<int>(row);
  }
  int kept = 0;
  for (int i = 0; i < mails.Count; ++i) {
    MailRecord record = mails.Item(i);
    const size_t was = record.AccountIndex;
    // A mail of an account the list never held is left as it is.
    if (was < now.size()) {
      const int row = now[was];
      // A row above 255 cannot fit in the byte-wide AccountIndex, so such mails are dropped like
      // those of deleted accounts.
      if (row < 0 || row > 255) continue;  // its account is gone
      record.AccountIndex = static_cast<uint8_t>(row);
    }
    // Kept mails are packed forward in their original order, and the slot after the last one is
    // reinitialised.
    mails.Item(kept++) = record;
  }
  mails.Count = kept;
  mails.InitMail(kept);
  Restart();
}

}  // namespace lumetra
