#pragma once
// What the set-up wizard "簡易セットアップ" shows and what its "完了(&E)"
// takes: dial-up, proxy, periodic mail check and the first mail account.
// Nothing is written to disk here; the next settings save stores it.
#include <string>

#include "core/settings.h"
#include "mail/mail_files.h"

namespace lumetra {

struct SetupWizardEntries {
  bool dialUp = false;
  bool proxy = false;
  std::string proxyHost;  // Shift_JIS, as typed
  std::string proxyPort;  // as typed
  bool mailCheck = false;
  std::string interval;  // minutes, as typed
  std::string server;
  std::string userName;
  std::string password;  // plain
};

// The controls at opening: the settings and account 0 (its password unscrambled).
SetupWizardEntries SetupWizardStart(const Settings& s, TIPlist4& accounts);

struct SetupWizardOutcome {
  bool dialUpChanged = false;  // the dial-up choice differs from before: in force at once
};

// "完了(&E)": account 0 (made when the list is empty) takes server, user ID
// (at most 81 bytes each) and the password scrambled (at most 31 bytes); the
// interval only as a whole number 1-60, the proxy port only as a whole
// number; "SetupQ" becomes true.
SetupWizardOutcome CompleteSetupWizard(const SetupWizardEntries& entries, Settings& s, TIPlist4& accounts);

}  // namespace lumetra
