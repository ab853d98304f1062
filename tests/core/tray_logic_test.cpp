/*
 * Tests the tray logic: which picture the animator shows on each timer call, when the tray must be
 * told of a change, the built-in image for each picture, the tooltip text and its byte limit, and
 * which pop-up menu entries are visible and enabled. TrayAnimator takes a draw function. Draws
 * feeds it a fixed cycle of numbers so that winks land on known ticks, and Ticks records the
 * picture names of successive NotifyIconSet calls. Pattern cases build TrayInputs from the
 * defaults through With and compare 40 ticks against a repeated unit. Tooltips and menu captions
 * come back in Shift_JIS and are converted to UTF-8 before they are compared.
 */
#include "core/tray_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using P = TrayPicture;

// Indexes the table by the enum's underlying value, so the names must stay in TrayPicture's
// declaration order; a value of 8 or more would read past the table.
const char* Name(P p) {
  static const char* names[] = {"Normal",       "Frame1",   "Frame2",  "NewMail",
                                "NotConnected", "PopUpOff", "Checking", "KeywordHit"};
  return names[static_cast<int>(p)];
}

// The pictures of `ticks` animation-timer calls.
std::vector<std::string> Ticks(TrayAnimator& a, const TrayInputs& in, int ticks, int tick = 1) {
  // Every call passes the same tick value: the default 1 is a timer tick, and 0 is a call that
  // OnlyTheTimerBlinks shows never advances a blink.
  std::vector<std::string> shown;
  // Only the picture is recorded; the modify flag is ignored here.
  for (int i = 0; i < ticks; ++i) shown.push_back(Name(a.NotifyIconSet(tick, in).picture));
  return shown;
}

// Concatenates `times` copies of unit; with times 0 the result is empty.
std::vector<std::string> Repeat(const std::vector<std::string>& unit, int times) {
  std::vector<std::string> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// Pause r and frame s both come from this sequence, r first.
std::function<int()> Draws(std::vector<int> values) {
  // The position lives in a shared_ptr, so every copy of the returned std::function, including the
  // one TrayAnimator keeps, advances one counter; the modulo restarts the list, so {0, 0} answers
  // 0 forever.
  auto i = std::make_shared<size_t>(0);
  return [values, i] { return values[(*i)++ % values.size()]; };
}

TEST(TrayPictureChoice, IdleWinkFollowsThePauseAndFrameDrawn) {
  TrayAnimator a(Draws({0, 0, 2, 3}));  // first r=0 s=0 (frame 1), then r=2 s=3 (frame 2)
  // With r=0 the wink waits 18 Normal ticks, shows Frame1 for two ticks and returns to Normal: 21
  // ticks.
  std::vector<std::string> first(18, "Normal");
  first.insert(first.end(), {"Frame1", "Frame1", "Normal"});
  // r=2 lengthens the pause to 20 ticks and s=3 chooses Frame2: 23 ticks, so here the pause grows
  // by one tick per unit of r.
  std::vector<std::string> second(20, "Normal");
  second.insert(second.end(), {"Frame2", "Frame2", "Normal"});
  std::vector<std::string> expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  // A default TrayInputs is the idle, online, animated state; 21 + 23 ticks cover exactly both
  // winks.
  EXPECT_EQ(Ticks(a, {}, 21 + 23), expected);
}

// name becomes the gtest test name and so may hold only letters, digits and underscores; what is
// the readable description.
struct ChoiceCase {
  const char* name;
  const char* what;
  TrayInputs in;
  std::vector<std::string> ticks;  // the pattern that repeats from the first tick
};

// gtest finds this overload through argument lookup and prints the description for a failing
// parameter instead of the struct's raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }

class TrayPictureCases : public ::testing::TestWithParam<ChoiceCase> {};

// Draws({0, 0}) makes every pause the shortest and every frame Frame1, so an idle wink would show
// after 18 ticks; a unit with no Frame entries therefore also asserts that the state never winks
// within 40 ticks.
TEST_P(TrayPictureCases, PatternOverFortyTicks) {
  const ChoiceCase& c = GetParam();
  TrayAnimator a(Draws({0, 0}));
  // Sets the starting picture with a non-timer call, so the first timer tick already shows the
  // unit's first entry.
  a.NotifyIconSet(0, c.in);  // as when the icon is added
  // 40 divided by the unit length: a one-entry unit repeats 40 times and a two-entry unit 20
  // times, 40 ticks either way.
  std::vector<std::string> expected = Repeat(c.ticks, 40 / static_cast<int>(c.ticks.size()));
  EXPECT_EQ(Ticks(a, c.in, static_cast<int>(expected.size())), expected) << c.what;
}

// Starts from the default TrayInputs and lets each case change only the fields it names.
TrayInputs With(std::function<void(TrayInputs&)> f) {
  TrayInputs in;
  f(in);
  return in;
}

// Blinking units start with the attention picture and alternate with the idle one. The order
// checked is a running check before unread mail before a keyword hit, and off line shows only
// NotConnected whatever else waits. KeywordHitPopUpOff sets both of its fields through the comma
// operator.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TrayPictureCases,
    ::testing::Values(
        ChoiceCase{"Offline", "off line: not connected, never a wink", With([](TrayInputs& i) { i.offline = true; }),
                   {"NotConnected"}},
        ChoiceCase{"AnimationOff", "animation off: the normal picture only", With([](TrayInputs& i) { i.animationOff = true; }),
                   {"Normal"}},
        ChoiceCase{"AnimationOffMail", "animation off still blinks for mail",
                   With([](TrayInputs& i) { i.animationOff = i.unreadNewMail = true; }), {"NewMail", "Normal"}},
        ChoiceCase{"PopUpOff", "pop-up mode off", With([](TrayInputs& i) { i.popUpMode = false; }), {"PopUpOff"}},
        ChoiceCase{"KeywordHitPopUpOff", "keyword hit blinks against pop-up off",
                   With([](TrayInputs& i) { i.popUpMode = false, i.keywordHitWaiting = true; }),
                   {"KeywordHit", "PopUpOff"}},
        ChoiceCase{"CheckBeforeMail", "a check outranks unread mail",
                   With([](TrayInputs& i) { i.animationOff = i.mailCheckRunning = i.unreadNewMail = true; }),
                   {"Checking", "Normal"}},
        ChoiceCase{"NewsCheck", "news check", With([](TrayInputs& i) { i.animationOff = i.newsCheckRunning = true; }),
                   {"Checking", "Normal"}},
        ChoiceCase{"MailBeforeKeywordHit", "mail outranks a keyword hit",
                   With([](TrayInputs& i) { i.animationOff = i.unreadNewMail = i.keywordHitWaiting = true; }),
                   {"NewMail", "Normal"}},
        ChoiceCase{"OfflineHidesAttention", "off line the idle picture never gives way to attention",
                   With([](TrayInputs& i) { i.offline = i.unreadNewMail = true; }), {"NotConnected"}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Calls with tick 0 keep the idle picture even while mail waits; with the same inputs,
// AnimationOffMail shows NewMail on its first timer tick.
TEST(TrayPictureChoice, OnlyTheTimerBlinks) {
  TrayAnimator a(Draws({0, 0}));
  TrayInputs in;
  in.animationOff = in.unreadNewMail = true;
  EXPECT_EQ(Ticks(a, in, 3, /*tick=*/0), (std::vector<std::string>{"Normal", "Normal", "Normal"}));
}

TEST(TrayPictureChoice, TheTrayIsToldOnlyOfChanges) {
  TrayAnimator a(Draws({0, 0}));
  TrayInputs in;
  in.offline = true;
  // The first call changes the picture to NotConnected, so the tray must be updated.
  EXPECT_TRUE(a.NotifyIconSet(1, in).modify);
  // The same inputs give the same picture, so no update.
  EXPECT_FALSE(a.NotifyIconSet(1, in).modify);
  in.offline = false;
  in.animationOff = true;
  // Back online with animation off, the picture becomes Normal, which is a change again; the
  // following tick-0 call keeps it, so it gives no update.
  EXPECT_TRUE(a.NotifyIconSet(1, in).modify);
  EXPECT_FALSE(a.NotifyIconSet(0, in).modify);
}

TEST(TrayPictureChoice, ModeNoneTakesTheEmptyImageAndEachPictureItsOwn) {
  // Modes 0 and 2 give real image indices, here 0, 6 and 1 for the pictures named.
  EXPECT_EQ(BuiltInImageFor(P::Normal, 0), 0);
  EXPECT_EQ(BuiltInImageFor(P::Checking, 2), 1);
  EXPECT_EQ(BuiltInImageFor(P::Frame2, 0), 6);
  // Mode 1 gives kEmptyImage for each picture listed in TrayPictureTable.
  for (const TrayPictureInfo& info : TrayPictureTable()) EXPECT_EQ(BuiltInImageFor(info.picture, 1), kEmptyImage);
  // Attention pictures never share an image with an idle one, or their blink would not show.
  for (P attention : {P::Checking, P::NewMail, P::KeywordHit})
    for (P idle : {P::Normal, P::Frame1, P::PopUpOff, P::NotConnected})
      EXPECT_NE(BuiltInImageFor(attention, 0), BuiltInImageFor(idle, 0)) << Name(attention) << " " << Name(idle);
}

// in is filled by position, in the order of TrayTipInputs' members; expected is UTF-8 while
// TrayTipText returns Shift_JIS.
struct TipCase {
  const char* what;
  TrayTipInputs in;
  std::string expected;  // UTF-8
};

TEST(TrayTip, TextsByState) {
  // 70 bytes, longer than the 63 bytes the last case expects to be kept.
  std::string longName(70, 'n');
  // During a mail check the display name is used, and the server name when the display name is
  // empty. A failure text replaces the idle text but gives way to a running check.
  const TipCase cases[] = {
      {"mail check, display name", {true, SJ("自宅"), "pop.example.jp", false, {}, "2024/05/01"}, "自宅のメールチェック中"},
      {"mail check, no name", {true, "", "pop.example.jp", true, {}, "2024/05/01"}, "pop.example.jpのメールチェック中"},
      {"idle", {false, "", "", false, {}, "2024/05/01"}, "2024/05/01 右クリックでメニューが表示されます"},
      {"one definition", {false, "", "", true, SJ("天気予報"), "2024/05/01"}, "天気予報のチェック中"},
      {"patrol", {false, "", "", true, {}, "2024/05/01"}, "サーバーチェック中"},
      {"idle, a site failed", {false, "", "", false, {}, "2024/05/01", SJ("デモ（取得できません：ホスト名が見つかりません）")},
       "デモ（取得できません：ホスト名が見つかりません）"},
      {"a check says what it does first", {false, "", "", true, {}, "2024/05/01", SJ("デモ（ページはまだありません）")},
       "サーバーチェック中"},
      {"cut at 63", {true, longName, "", false, {}, ""}, std::string(63, 'n')},
  };
  // Converting the Shift_JIS result lets the cases be written in UTF-8.
  for (const TipCase& c : cases) EXPECT_EQ(platform::SjisToUtf8(TrayTipText(c.in)), c.expected) << c.what;
}

TEST(TrayTip, TheCutNeverSplitsADoubleByteCharacter) {
  // 62 single bytes then a double-byte character that would end at byte 64.
  std::string text = std::string(62, 'a') + SJ("中") + "b";
  // 62 bytes plus a 2-byte character would reach byte 64, past the 63 kept, so the whole character
  // is dropped and the trailing b with it.
  EXPECT_EQ(CutTipText(text), std::string(62, 'a'));
  std::string fits = std::string(61, 'a') + SJ("中") + "b";
  // 61 + 2 ends exactly at byte 63, so the character stays and only b is dropped.
  EXPECT_EQ(CutTipText(fits), std::string(61, 'a') + SJ("中"));
  // Text within the limit comes back unchanged.
  EXPECT_EQ(CutTipText("short"), "short");
}

// Keeps only visible entries, writes each separator as "-" and converts captions to UTF-8, so a
// test compares the menu as a user would read it.
std::vector<std::string> Visible(const std::vector<TrayMenuEntry>& menu) {
  std::vector<std::string> out;
  for (const TrayMenuEntry& e : menu)
    if (e.visible) out.push_back(e.command == TrayCommand::Separator ? "-" : platform::SjisToUtf8(e.caption));
  return out;
}

TEST(TrayMenu, MailEntriesFollowMailCheckGo) {
  TrayMenuInputs in;
  // mailer1 has a program and a title; mailer2 has a title but no program and appears in neither
  // list below.
  in.mailer1 = "/usr/bin/thunderbird";
  in.mailer1Title = "Thunderbird";
  in.mailer2Title = SJ("メーラー２");
  // With mailCheckGo false, the spam decision list, the mailer1 entry, the mail-check entry and
  // two separators are absent: 17 lines against 22.
  in.mailCheckGo = false;
  EXPECT_EQ(Visible(TrayMenu(in)),
            (std::vector<std::string>{"TarvoLumetraについて", "ヘルプ", "-", "時刻合わせ", "スパム除外リスト",
                                      "メールリスト", "-", "アクセスモニター", "ヘッドラインニュース追加",
                                      "ヘッドラインニュース", "-", "Veskaブラウザ", "インターネット検索", "-",
                                      "オプション設定", "-", "終了する"}));
  // Turning mailCheckGo on adds those five lines, with separators after clock sync and after the
  // mail check.
  in.mailCheckGo = true;
  EXPECT_EQ(Visible(TrayMenu(in)),
            (std::vector<std::string>{"TarvoLumetraについて", "ヘルプ", "-", "時刻合わせ", "-", "スパム判定リスト",
                                      "スパム除外リスト", "メールリスト", "Thunderbird", "-", "アクセスモニター",
                                      "メールチェック", "-", "ヘッドラインニュース追加", "ヘッドラインニュース", "-",
                                      "Veskaブラウザ", "インターネット検索", "-", "オプション設定", "-",
                                      "終了する"}));
}

TEST(TrayMenu, EntriesOfMissingSubsystemsAreDisabled) {
  // Returns false both for a disabled entry and for a missing one, so only the EXPECT_TRUE checks
  // prove that an entry exists.
  auto enabled = [](const TrayMenuInputs& in, TrayCommand c) {
    for (const TrayMenuEntry& e : TrayMenu(in))
      if (e.command == c) return e.enabled;
    return false;
  };
  // Default TrayMenuInputs means no subsystem is present: every listed command is disabled, and
  // only exit and the two mailer entries stay enabled.
  TrayMenuInputs none;
  for (TrayCommand c : {TrayCommand::About, TrayCommand::Help, TrayCommand::ClockSync, TrayCommand::SpamList,
                        TrayCommand::SpamExceptions, TrayCommand::MailList, TrayCommand::AccessMonitor,
                        TrayCommand::MailCheck, TrayCommand::AddHeadline, TrayCommand::Headline, TrayCommand::Options,
                        TrayCommand::CompanionBrowser, TrayCommand::InternetSearch})
    EXPECT_FALSE(enabled(none, c)) << static_cast<int>(c);
  for (TrayCommand c : {TrayCommand::Exit, TrayCommand::Mailer1, TrayCommand::Mailer2})
    EXPECT_TRUE(enabled(none, c)) << static_cast<int>(c);

  // The Internet search runs in the companion browser: both wait for it.
  TrayMenuInputs companion;
  companion.companionPresent = true;
  EXPECT_TRUE(enabled(companion, TrayCommand::CompanionBrowser));
  EXPECT_TRUE(enabled(companion, TrayCommand::InternetSearch));

  // clockAvailable alone enables clock sync; proxyInUse then disables it again.
  TrayMenuInputs clock;
  clock.clockAvailable = true;
  EXPECT_TRUE(enabled(clock, TrayCommand::ClockSync));
  clock.proxyInUse = true;  // the helper cannot reach its server through a proxy
  EXPECT_FALSE(enabled(clock, TrayCommand::ClockSync));
}

}  // namespace
}  // namespace lumetra
