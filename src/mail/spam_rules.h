#pragma once
// The two user-edited rule lists that judge a mail while its header is read:
// the spam list ("SpamList.txt") and the exclusion list ("SpamExList.txt"),
// one rule per line, tab-separated fields each followed by a tab:
//   key \t content \t presence \t [delete \t]
// key: header names joined by "&"; content: text to look for, "半角カタカナ",
// "半角のみ" or empty; presence "O" (fires when the content is there) or "X"
// (when it is not); delete "X" deletes such mail on the server at once.
#include <string>
#include <string_view>
#include <vector>

#include "definitions/text_lists.h"

namespace lumetra {

// Verdicts, stored as a mail's SpamVerdict.
enum class SpamVerdict : unsigned char { Mail = 0, Spam = 1, Excluded = 2, DeleteAtOnce = 3 };

// The rule texts of both lists, in file order (program text).
struct SpamLists {
  // Only this many rules of each list take part in the judgement; the rest
  // are kept in the file.
  static constexpr size_t kEvaluated = 2049;

  std::vector<std::string> spam;
  std::vector<std::string> exclusions;

  // Reads both files of the data folder; a missing file is an empty list.
  void LoadSpamLists(const std::string& dataFolder);
  // Writes one list, one rule a line, replacing the file.
  bool SaveSpamList(const std::string& dataFolder, bool exceptions) const;
  std::vector<std::string>& List(bool exceptions) { return exceptions ? exclusions : spam; }
};

// The lists in use: the text lists of the data folder (textLists()), which
// the start-up loads and the editor changes.
std::vector<std::string>& SpamListInUse(bool exceptions);
SpamLists SpamListsInUse();

// One rule, parsed: the key parts and the content lower-cased.
struct SpamRule {
  std::vector<std::string> keys;
  std::string content;
  bool emptyContent = false;
  bool absence = false;       // presence "X"
  bool deleteAtOnce = false;  // delete "X"
  int initialState = 0;
};
SpamRule ParseSpamRule(std::string_view text);

// The judgement of one mail: each header line (decoded, lower-cased) goes
// through EvaluateSpamLine; FinishSpamVerdict runs at the end of the mail.
class SpamJudge {
 public:
  SpamJudge() = default;
  explicit SpamJudge(const SpamLists& lists);
  // New mail: every rule back to its initial state, verdict ordinary.
  void Reset();
  void EvaluateSpamLine(std::string_view lowered);
  void FinishSpamVerdict();
  SpamVerdict Verdict() const { return verdict_; }

 private:
  struct Tracked {
    SpamRule rule;
    int state = 0;
    bool everMatched = false;  // the content was seen with the header at some time
  };
  // Updates one rule on the line; true when it fires (presence "O").
  static bool Update(Tracked& t, std::string_view line);

  std::vector<Tracked> spam_;
  std::vector<Tracked> exclusions_;
  SpamVerdict verdict_ = SpamVerdict::Mail;
};

}  // namespace lumetra
