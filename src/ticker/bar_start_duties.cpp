#include "ticker/bar_start_duties.h"

#include "core/app_state.h"
#include "definitions/news_definition.h"
#include "definitions/start_duties.h"
#include "retrieval/headline_store.h"
#include "utilities/plugins.h"

namespace lumetra {
namespace {
bool g_firstBarDone = false;

// The bars already up show their definitions from the new places: the link
// list's owner is renumbered, and each bar is asked to show its (followed)
// definition again.
void FollowMovedDefinitions(int creatingBar, const std::vector<int>& newIndex) {
  for (int b = 0; b < kBarSlots; ++b) {
    BarHeadlines& lists = barHeadlines(b);
    if (b == creatingBar || lists.Closing || !lists.Redraw) continue;
    int& owner = lists.LinkDefinition;
    if (owner >= 0 && owner < static_cast<int>(newIndex.size())) owner = newIndex[static_cast<size_t>(owner)];
    lists.Redraw();
  }
}

}  // namespace

void RunBarStartDuties(int creatingBar) {
  const std::string& folder = app().DataFolder;
  if (!g_firstBarDone) {
    g_firstBarDone = true;
    OfferLocalUpgrade(folder);
    MergeColourBackup(folder);
  }
  std::vector<int> newIndex;
  if (MoveSponsoredToFront(NewsList(), &newIndex)) FollowMovedDefinitions(creatingBar, newIndex);
  RegisterPlugins(NewsList(), PluginFolder());
}

void ForgetBarStartDuties() { g_firstBarDone = false; }

}  // namespace lumetra
