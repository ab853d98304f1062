#pragma once
// What the definition and colour lists go through when a bar is created:
// at the first bar of a run the definition set brought by a new version is
// offered against the user's previous one ("NewsBak.NU2"), the colour backup
// "NewsCol.NC2" is merged back and both backups are renewed; at every bar
// the sponsored definitions move to the front (plug-ins are registered
// after that, by the caller).
#include <string>
#include <vector>

#include "definitions/news_definition.h"

namespace lumetra {

enum class UpgradeChoice {
  NotOffered,  // no backup, it matches, it does not load, or the list did not load
  TakeNew,     // the new set as it is
  KeepChoices, // the new set with the previous set's choices carried over
  KeepOld,     // the previous set restored
};

// OfferLocalUpgrade: when "NewsBak.NU2" loads and differs from NewsList(),
// asks which set to keep and applies the answer; then the list is saved
// and "NewsUrl.USR" copied to "NewsBak.NU2" (so the offer is not repeated).
// Nothing is offered or saved while "NewsUrl.USR" is a file refused at start:
// its backup is then the copy that can restore it.
UpgradeChoice OfferLocalUpgrade(const std::string& dataFolder);

// Merges an existing "NewsCol.NC2" into ColourList() and saves the list;
// then, when "NewsUrl.USR" exists, renews "NewsCol.NC2" from "NewsCol.USR".
// Returns the number of sets taken from the backup.
int MergeColourBackup(const std::string& dataFolder);

// Moves the sponsored definitions ahead of all others (stable for both);
// CurrentIndex and the bars' definitions follow their definitions. Returns
// whether anything moved; `newIndex`, when given, receives every old
// index's new place.
bool MoveSponsoredToFront(TIPlist5& list, std::vector<int>* newIndex = nullptr);

}  // namespace lumetra
