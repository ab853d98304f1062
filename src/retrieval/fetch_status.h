#pragma once
// How the latest fetch of each site went, kept for the user: a bar whose
// site has no page, or whose fetch failed, says why after the site's title,
// and the tray tip says the same. The page check notes every step here; the
// bars and the tray only read it.
#include <map>
#include <string>

#include "retrieval/fetch_problem.h"

namespace lumetra {

enum class FetchPhase {
  NotYet,     // not fetched in this run
  Searching,  // a fetch has begun ("<title>を探しています")
  Offline,    // the machine is off line: the fetch waits for the line
  Failed,     // the latest fetch brought no page
  Fetched,    // the latest fetch went through (changed or not)
};

struct FetchStatus {
  FetchPhase phase = FetchPhase::NotYet;
  FetchProblem reason = FetchProblem::None;  // why it failed
  int status = 0;                            // the HTTP status for FetchProblem::Status

  bool operator==(const FetchStatus&) const = default;
};

// Per definition of NewsList(), known by its title and address together: a
// definition that moves in the list keeps its status, and one whose address
// the user changed starts again as not fetched.
class FetchStatusBoard {
 public:
  FetchStatus Of(int index) const;
  void Set(int index, const FetchStatus& status);
  void Clear() { entries_.clear(); }

 private:
  static std::string Key(int index);
  std::map<std::string, FetchStatus> entries_;
};

FetchStatusBoard& fetchStatuses();

// What follows a site's title on its bar (program text): "を探しています"
// while it is fetched, why it could not be fetched, that its page has not
// come yet when there is none; empty when all is well.
std::string FetchStatusWords(const FetchStatus& status, bool hasPage);

// The same for definition `index` as it stands: a definition without an
// address has nothing to wait for. `hasPage`: its page cache is there.
std::string SiteStatusWords(int index, bool hasPage);

// The title line of a bar showing definition `index`: " <title> ", the
// status words inside it when there are any.
std::string TitleLineText(int index, bool hasPage);

// For the tray tip: "<title><words>" when definition `index` has something
// to say (its page missing or its fetch failed; not while it is fetched),
// else empty.
std::string SiteProblemText(int index);

}  // namespace lumetra
