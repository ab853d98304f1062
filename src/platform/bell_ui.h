#pragma once
// The desktop's bell: the system beep of sounds whose file is missing.

namespace lumetra::platform {

void SystemBeep();

}  // namespace lumetra::platform
