#pragma once
// The application object the voice tests need (sockets, processes, timers
// and Qt Multimedia run on its event loop); made once per test process.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "voice/speech_module.h"

namespace lumetra::test {

inline void EnsureVoiceApplication() {
  static int argc = 1;
  static char name[] = "voice-test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

class VoiceApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    EnsureVoiceApplication();
#ifdef SPEECH_MODULE
    SetSpeechModule(SPEECH_MODULE);
#endif
  }
};

// Registered by each test file that includes this header.
inline ::testing::Environment* const kVoiceApplication =
    ::testing::AddGlobalTestEnvironment(new VoiceApplicationEnvironment);

}  // namespace lumetra::test
