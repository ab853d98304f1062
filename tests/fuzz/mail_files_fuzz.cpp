// The mail checker's files: the accounts ("Maccount.USR", every version's
// layout) and the mails seen ("Maccount.DAT").
#include <cstdlib>

#include "fuzz_support.h"
#include "mail/mail_files.h"
#include "platform/file_io.h"

using namespace lumetra;

// Bit 0 of the first byte chooses the file: odd reads the mails seen, even reads the accounts. The
// remaining bytes are the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::DataFolder();
  if (size == 0) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    const std::string path = platform::JoinPath(folder, kMailListFile);
    fuzz::WriteInput(path, file);
    TMaillist list;
    const FileLoad result = list.LoadMailList(path);
    // Any result other than Loaded must leave the list empty.
    if (result != FileLoad::Loaded && list.Count != 0) std::abort();
    // The last byte of each fixed text field must be zero.
    for (int i = 0; i < list.Count; ++i)
      if (list.Item(i).Subject[120] || list.Item(i).Boundary[117] || list.Item(i).Uid[40]) std::abort();
  } else {
    const std::string path = platform::JoinPath(folder, kAccountsFile);
    fuzz::WriteInput(path, file);
    // A fresh local list keeps each input independent of the last.
    TIPlist4 list;
    const FileLoad result = list.LoadAccounts(path);
    if (result != FileLoad::Loaded && list.Count != 0) std::abort();
    for (int i = 0; i < list.Count; ++i) {
      const MailAccount& a = list.Item(i);
      // After loading, each account must also hold UidlUsable equal to 1.
      if (a.UserName[81] || a.Server[81] || a.Password[31] || a.DisplayName[80] || a.UidlUsable != 1) std::abort();
    }
  }
  return 0;
}
