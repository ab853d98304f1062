#include "platform/autostart.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lumetra::platform {
namespace {

// The test main gives every test process its own XDG_CONFIG_HOME.
TEST(Autostart, TheEntryStartsTheProgramAndGoesWhenSwitchedOff) {
  SetAutostart(false, "");
  EXPECT_FALSE(AutostartEnabled());
  ASSERT_TRUE(SetAutostart(true, "/opt/my apps/lumetra"));
  EXPECT_TRUE(AutostartEnabled());
  const std::string entry = test::ReadFile(AutostartEntryPath());
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(entry.find("\nExec=\"/opt/my apps/lumetra\"\n"), std::string::npos);
  EXPECT_TRUE(SetAutostart(false, ""));
  EXPECT_FALSE(AutostartEnabled());
  EXPECT_TRUE(SetAutostart(false, ""));  // already off
}

}  // namespace
}  // namespace lumetra::platform
