/*
 * Loads the wizard's controls from the settings and account 0, and writes them back when "完了(&E)"
 * is pressed. Number fields are stored only when NumberInRange accepts them, so bad input keeps
 * the old setting. The dial-up flag is compared before it is overwritten.
 */
#include "dialogs/setup_wizard_rules.h"

#include <string>

#include "dialogs/option_rules.h"
#include "platform/fixed_text.h"

namespace lumetra {

using platform::FieldText;
using platform::SetFieldText;

// The password is stored scrambled and goes through ScramblePassword before the wizard shows it.
// With no account, the text fields stay empty.
SetupWizardEntries SetupWizardStart(const Settings& s, TIPlist4& accounts) {
  SetupWizardEntries e;
  e.dialUp = s.DialUpConnect;
  e.proxy = s.ProxyCheckGo;
  e.proxyHost = s.Proxyaddress;
  e.proxyPort = std::to_string(s.ProxyPort);
  e.mailCheck = s.MailCheckGo;
  e.interval = std::to_string(s.MailInterval);
  if (accounts.Count > 0) {
    const MailAccount& a = accounts.Item(0);
    e.server = FieldText(a.Server);
    e.userName = FieldText(a.UserName);
    e.password = ScramblePassword(FieldText(a.Password));
  }
  return e;
}

SetupWizardOutcome CompleteSetupWizard(const SetupWizardEntries& e, Settings& s, TIPlist4& accounts) {
  SetupWizardOutcome outcome;
  // A negative count is reset too. The initialised account 0 is then appended, so Item(0) below
  // names an account in the list.
  if (accounts.Count <= 0) {
    accounts.Count = 0;
    accounts.InitAccount(0);
    accounts.Append(accounts.Item(0));
  }
  MailAccount& a = accounts.Item(0);
  SetFieldText(a.Server, e.server);
  SetFieldText(a.UserName, e.userName);
  // The plain password is cut first, to the prefix SjisPrefixLength allows within 31 bytes, and
  // only then scrambled.
  SetFieldText(a.Password, ScramblePassword(e.password.substr(0, platform::SjisPrefixLength(e.password, 31))));
  // An interval outside option_ranges::kMailInterval, such as "90", leaves MailInterval unchanged.
  if (std::optional<int> minutes = NumberInRange(e.interval, option_ranges::kMailInterval)) s.MailInterval = *minutes;
  s.MailCheckGo = e.mailCheck;
  // This must come before the next line, which overwrites the old value.
  outcome.dialUpChanged = e.dialUp != s.DialUpConnect;
  s.DialUpConnect = e.dialUp;
  s.Proxyaddress = e.proxyHost;
  s.ProxyCheckGo = e.proxy;
  if (std::optional<int> port = NumberInRange(e.proxyPort, option_ranges::kPort)) s.ProxyPort = *port;
  s.SetupQ = true;
  return outcome;
}

}  // namespace lumetra
