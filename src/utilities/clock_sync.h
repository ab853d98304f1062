#pragma once
// Clock synchronisation through the helper program lumetra-sntp: once a day
// at the first use of the network, on request from the tray menu, and the
// options dialog's search for the fastest time server. The program never
// reports a result; the helper logs it.
#include <QDate>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumetra {

class ClockPort;

inline constexpr const char* kClockHelper = "lumetra-sntp";
// The server search writes its answer here, in the data folder.
inline constexpr const char* kQuickServerFile = "QuickServer.txt";

struct ClockSearchLimits {
  int waitMs = 20000;   // for the helper's answer
  int settleMs = 500;   // after the answer appeared
  int pollMs = 100;
};

class ClockSync {
 public:
  ClockSync();

  // The helper program's path (beside the program, or installed).
  std::string HelperPath() const;
  bool HelperExists() const;

  // Called whenever the network is used (a fetch, a mail check, a
  // connection). The first call of each day (the first after start-up
  // counts) starts the helper with "NtpServerName" when "NtpServerCheck" is
  // on, no proxy is in use and the helper is there. True when it started.
  bool DailyClockSync();
  // The tray's "時刻合わせ": at once, whatever the day; not through a proxy.
  bool SynchroniseNow();

  // The options dialog's "最適サーバーの検索": runs the helper with "-search"
  // in the data folder and waits, processing events, until it wrote
  // "QuickServer.txt", the wait ran out, or `closeRequested` says the dialog
  // is closing. The file's first line, or nullopt (the field keeps its text).
  // Re-entry and a missing helper give nullopt at once.
  std::optional<std::string> SearchBestServer(const std::function<bool()>& closeRequested = {});
  bool SearchRunning() const { return searching_; }

  // The day of the last call (invalid before the first).
  QDate LastDay() const { return lastDay_; }
  // Tests: the date, and the search's waits.
  void SetToday(std::function<QDate()> today) { today_ = std::move(today); }
  void SetSearchLimits(const ClockSearchLimits& limits) { limits_ = limits; }
  void Reset() { lastDay_ = QDate(); }

 private:
  bool StartHelper(const std::string& arguments, const std::string& folder) const;

  std::function<QDate()> today_;
  QDate lastDay_;
  bool searching_ = false;
  ClockSearchLimits limits_;
};

// The one clock synchronisation of the run.
ClockSync& clockSync();

// The tray's view of it ("時刻合わせ").
std::unique_ptr<ClockPort> MakeClockPort();

// The text the options dialog shows in the server field while the search runs.
std::string ServerSearchRunningText();

}  // namespace lumetra
