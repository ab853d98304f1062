#pragma once
// The text of the mail window: per account a count line and, laid out in
// fixed-width columns (widths in bytes of program text, a double-byte
// character taking two columns), the new mails with their subject, sender
// and first body line, optionally framed with box-drawing characters.
#include <string>
#include <vector>

namespace lumetra {

struct MailTextOptions {
  bool oneLine = true;   // "Mail1LineDisp"
  bool frame = true;     // "MailWakuDisp"
  bool dataDisp = true;  // "MailDataDisp"
  int fromLen = 0, subjectLen = 0, dataLen = 0;  // 0: as wide as the widest value
  int charWidth = 8;      // pixels of "A" in the window's font
  int screenWidth = 1024;  // pixels
  // The text is built at the end of a check that will not be acknowledged
  // by the user (the window closes by itself, or pop-ups are off): the
  // mails shown stay waiting to be shown again.
  bool keepWaiting = false;
  std::string mailer1, mailer2;  // command lines of the mail programs
};

struct MailText {
  std::vector<std::string> lines;
  bool spamShown = false;  // a spam mark column is shown (the spam button appears)
  int mailerToLaunch = 0;
};

// One frame line: kind 0 top, 1 middle, 2 bottom. Widths in bytes.
std::string WakuMakeStr(int kind, int mark, int number, int subject, int sender, int body, bool oneLine,
                        bool dataDisp);

// Appends one account's block. Mode 0 (after the account's session) adds
// nothing when the account has no mail to show, and lists its mails already
// announced again with the new ones.
void MailStrSetMainSub(MailText& text, int account, int mode, const MailTextOptions& options);

// Mode 1: every account with mails waiting to be shown; mode 3: the whole
// list, acknowledged mails included ("新着のメールはありません" when empty).
void MailStrSetMain(MailText& text, int mode, const MailTextOptions& options);

// Whether a block for the account would show a spam mark column.
bool AccountHasSpamShown(int account);

}  // namespace lumetra
