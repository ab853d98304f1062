/*
 * Loads, saves and parses spam rules, and judges one mail against them line by line. Each rule
 * text becomes a SpamRule, with lower-cased keys split at "&", lower-cased content and flags.
 * Inside SpamJudge each rule also carries a small state. EvaluateSpamLine advances the states on
 * each lowered header line and may set the verdict, and FinishSpamVerdict settles the rules that
 * can only fire at the end. Reset must run before each new mail.
 */
#include "mail/spam_rules.h"


#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::IsSjisLeadByte;
using platform::JoinPath;
using platform::SjisAsciiLower;
using platform::TrimBlanks;

namespace {

std::vector<std::string> SplitTabs(std::string_view text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = text.find('\t', start);
    fields.emplace_back(text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::vector<std::string> ReadRules(const std::string& path) {
  std::vector<std::string> rules;
  LoadTextList(path, rules);
  return rules;
}

// The key must begin at byte 0, 1 or 2 of the line: "from" matches "  from:" but not "   from:".
bool OccursAtStart(std::string_view line, std::string_view key) {
  if (key.empty()) return false;
  for (size_t pos = 0; pos < 3 && pos + key.size() <= line.size(); ++pos)
    if (line.compare(pos, key.size(), key) == 0) return true;
  return false;
}

// A lead byte skips its trail byte, so that a trail byte in 0xA1–0xDF is not taken for a single
// half-width katakana byte.
bool HasHalfWidthKatakana(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (IsSjisLeadByte(c)) {
      ++i;
    } else if (c >= 0xA1 && c <= 0xDF) {
      return true;
    }
  }
  return false;
}

// A lead byte as the very last byte is not counted.
bool HasDoubleByte(std::string_view line) {
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (IsSjisLeadByte(static_cast<unsigned char>(line[i]))) return true;
  return false;
}

// Empty content matches whenever the key occurs, the two special words pick a character test, and
// any other content is a plain substring search.
bool ContentTest(const SpamRule& rule, std::string_view line) {
  static const std::string kKatakana = SJ("半角カタカナ");
  static const std::string kSingleByteOnly = SJ("半角のみ");
  if (rule.content.empty()) return true;
  if (rule.content == kKatakana) return HasHalfWidthKatakana(line);
  if (rule.content == kSingleByteOnly) return !HasDoubleByte(line);
  return line.find(rule.content) != std::string_view::npos;
}

}  // namespace

void SpamLists::LoadSpamLists(const std::string& dataFolder) {
  spam = ReadRules(JoinPath(dataFolder, kSpamListFile));
  exclusions = ReadRules(JoinPath(dataFolder, kSpamExListFile));
}

bool SpamLists::SaveSpamList(const std::string& dataFolder, bool exceptions) const {
  return SaveTextList(JoinPath(dataFolder, exceptions ? kSpamExListFile : kSpamListFile), exceptions ? exclusions : spam);
}

std::vector<std::string>& SpamListInUse(bool exceptions) {
  return exceptions ? textLists().SpamExList : textLists().SpamList;
}

SpamLists SpamListsInUse() { return {textLists().SpamList, textLists().SpamExList}; }

SpamRule ParseSpamRule(std::string_view text) {
  SpamRule rule;
  const std::vector<std::string> fields = SplitTabs(text);
  // " From & Subject " becomes the keys "from" and "subject"; empty parts such as those in
  // "from&&to" are dropped.
  const std::string key = SjisAsciiLower(TrimBlanks(fields[0]));
  size_t start = 0;
  for (;;) {
    const size_t amp = key.find('&', start);
    std::string part(TrimBlanks(std::string_view(key).substr(start, amp == std::string::npos ? amp : amp - start)));
    if (!part.empty()) rule.keys.push_back(std::move(part));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  rule.content = fields.size() > 1 ? SjisAsciiLower(fields[1]) : std::string();
  // This is true when two tabs stand together anywhere in the text, as in "X-Mailer\t\tX\t".
  rule.emptyContent = text.find("\t\t") != std::string_view::npos;
  rule.absence = fields.size() > 2 && TrimBlanks(fields[2]) == "X";
  rule.deleteAtOnce = fields.size() > 3 && TrimBlanks(fields[3]) == "X";
  // A "&" key takes precedence over empty content; every other rule starts at 0.
  if (key.find('&') != std::string::npos)
    rule.initialState = 2;
  else if (rule.emptyContent)
    rule.initialState = 5;
  return rule;
}

SpamJudge::SpamJudge(const SpamLists& lists) {
  auto take = [](const std::vector<std::string>& texts, std::vector<Tracked>& into) {
    for (size_t i = 0; i < texts.size() && i < SpamLists::kEvaluated; ++i) into.push_back({ParseSpamRule(texts[i])});
  };
  take(lists.spam, spam_);
  take(lists.exclusions, exclusions_);
  Reset();
}

void SpamJudge::Reset() {
  for (auto* list : {&spam_, &exclusions_})
    for (Tracked& t : *list) {
      t.state = t.rule.initialState;
      t.everMatched = false;
    }
  verdict_ = SpamVerdict::Mail;
}

// State 2 (combined key) goes to 3 when the first key's line has the content, else to 4, which
// never fires. State 5 (empty content) goes to 6 when the header shows up. Plain rules set 1 or 0
// on every occurrence. A later key gives 1 only from 3. Trace for "from&subject": "from: foo"
// turns 2 into 3, then "subject: foo" turns 3 into 1 and the rule fires.
bool SpamJudge::Update(Tracked& t, std::string_view line) {
  int& s = t.state;
  for (size_t k = 0; k < t.rule.keys.size(); ++k) {
    if (!OccursAtStart(line, t.rule.keys[k])) continue;
    const bool found = ContentTest(t.rule, line);
    if (k == 0) {
      if (s >= 2 && s <= 4)
        s = s == 2 && found ? 3 : 4;
      else if (s >= 5 && s <= 6)
        s = s == 5 && found ? 6 : 4;
      else
        s = found ? 1 : 0;
    } else {
      // A later header counts only after the first was seen with the content.
      s = found && s == 3 ? 1 : 4;
    }
    if (s == 1) t.everMatched = true;
  }
  return s == 1 && !t.rule.absence;
}

void SpamJudge::EvaluateSpamLine(std::string_view lowered) {
  if (lowered.size() <= 2) return;
  // An excluded mail stays excluded, whatever spam rule matches later.
  for (Tracked& t : spam_) {
    // Spam rules stop at the first one that fires. A Spam verdict still lets later lines raise it
    // to DeleteAtOnce.
    if (verdict_ == SpamVerdict::Excluded || verdict_ == SpamVerdict::DeleteAtOnce) break;
    if (Update(t, lowered)) {
      verdict_ = t.rule.deleteAtOnce ? SpamVerdict::DeleteAtOnce : SpamVerdict::Spam;
      break;
    }
  }
  // Exclusions run after the spam rules and override any spam verdict.
  for (Tracked& t : exclusions_) {
    if (verdict_ == SpamVerdict::Excluded) break;
    if (Update(t, lowered)) {
      verdict_ = SpamVerdict::Excluded;
      break;
    }
  }
}

void SpamJudge::FinishSpamVerdict() {
  // Rules on a header that never came (empty content), and rules for the
  // absence of a content that never showed.
  auto firesAtEnd = [](const Tracked& t) {
    return t.state == 5 || (t.rule.absence && !t.rule.emptyContent && !t.everMatched);
  };
  for (const Tracked& t : spam_) {
    // End-time spam rules apply only while the mail is still ordinary, but exclusions apply over
    // any verdict.
    if (verdict_ != SpamVerdict::Mail) break;
    if (firesAtEnd(t)) verdict_ = t.rule.deleteAtOnce ? SpamVerdict::DeleteAtOnce : SpamVerdict::Spam;
  }
  for (const Tracked& t : exclusions_) {
    if (verdict_ == SpamVerdict::Excluded) break;
    if (firesAtEnd(t)) verdict_ = SpamVerdict::Excluded;
  }
}

}  // namespace lumetra
