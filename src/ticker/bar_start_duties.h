#pragma once
// The list work a bar's creation begins with: at the first bar of a run the
// local definition-set upgrade offer and the colour backup merged back; at
// every bar the sponsored definitions moved to the front (the bars already up
// follow their definitions to the new places), then the plug-ins registered.
namespace lumetra {

void RunBarStartDuties(int creatingBar);
// The next bar counts as the first of a run again (tests).
void ForgetBarStartDuties();

}  // namespace lumetra
