#include "ticker/bar_start_duties.h"

#include "core/app_state.h"
#include "definitions/news_definition.h"
#include "definitions/start_duties.h"
#include "utilities/plugins.h"

namespace lumetra {
namespace {
bool g_firstBarDone = false;
}  // namespace

void RunBarStartDuties() {
  const std::string& folder = app().DataFolder;
  if (!g_firstBarDone) {
    g_firstBarDone = true;
    OfferLocalUpgrade(folder);
    MergeColourBackup(folder);
  }
  MoveSponsoredToFront(NewsList());
  RegisterPlugins(NewsList(), PluginFolder());
}

void ForgetBarStartDuties() { g_firstBarDone = false; }

}  // namespace lumetra
