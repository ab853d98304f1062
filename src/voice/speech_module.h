#pragma once
// Loads the desktop speech module on first need (see desktop_speech_api.h).
// It is looked for beside the program, then in <prefix>/libexec/lumetra.
// When it cannot be loaded there is no desktop speech; the reason is
// printed once.
#include <string>

#include "voice/desktop_speech_api.h"

namespace lumetra {

// The module's calls, or nullptr when it cannot be loaded.
const DesktopSpeechApi* SpeechModule();

// Tests: load the module from this file instead. Takes effect while
// nothing has been loaded yet.
void SetSpeechModule(const std::string& path);

// Why the module could not be loaded ("" when it was, or was not tried).
std::string SpeechModuleProblem();

}  // namespace lumetra
