#pragma once
// Moments of a start that the start-up benchmark times from outside: with
// LUMETRA_START_TRACE naming a file, each milestone appends one line, its
// name and the monotonic clock in seconds (the clock the benchmark reads
// when it starts the program). Without it nothing is done.
namespace lumetra::platform {

// Each name is written once per run.
void NoteStartMilestone(const char* name);

}  // namespace lumetra::platform
