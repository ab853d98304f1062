/*
 * Tests which start arguments count as addresses, how a handoff payload is built and read back,
 * and how StartArgumentSender delivers arguments to another running copy or to its own window,
 * through a recording callback.
 */
#include "core/start_arguments.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

// Scheme matching ignores case; a path that merely contains "http" is not an address, and an empty
// string is not one.
TEST(StartArguments, AddressesAreRecognisedOnTheLowerCaseForm) {
  struct Case {
    const char* argument;
    bool address;
  } cases[] = {{"http://a", true},         {"HTTP://EXAMPLE.ORG/a b", true}, {"Ftp:x", true},
               {"FILE:///tmp/x", true},     {"news.NUD", false},             {"/home/u/http_dump", false},
               {"https://a", true},         {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsAddressArgument(c.argument), c.address) << c.argument;
}

TEST(StartArguments, PayloadAndReceivedText) {
  std::string payload = BuildHandoffPayload("HTTP://x/a b");
  // The payload is a tab, the argument and two more bytes; the received text keeps the leading
  // tab.
  EXPECT_EQ(payload.size(), std::string("\tHTTP://x/a b").size() + 2);
  EXPECT_EQ(ReceiveHandoffText(payload.data(), payload.size()), "\tHTTP://x/a b");
  std::string longArgument(10000, 'a');
  std::string big = BuildHandoffPayload(longArgument);
  // Received text is cut to 8191 characters, whether or not the data ends in a zero byte.
  EXPECT_EQ(ReceiveHandoffText(big.data(), big.size()).size(), 8191u);
  std::string noZero(9000, 'b');
  EXPECT_EQ(ReceiveHandoffText(noZero.data(), noZero.size()).size(), 8191u);
  EXPECT_EQ(ReceiveHandoffText(nullptr, 5), "");
}

TEST(StartArguments, SenderTargetsTheOtherCopyOrItsOwnWindow) {
  std::vector<std::pair<platform::WindowHandle, std::string>> sent;
  auto record = [&](platform::WindowHandle h, const std::string& p) { sent.emplace_back(h, p); };

  // A second start: only addresses go to the other copy.
  StartArgumentSender second({"a.NUD", "http://x"}, record);
  // Only the address reaches handle 77, and only after Run(1); Run(0) alone sends nothing.
  second.SetOtherInstance(77);
  second.Run(0);
  EXPECT_TRUE(sent.empty());
  second.Run(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 77u);

  // The first copy sends to itself when its main window exists.
  sent.clear();
  StartArgumentSender first({"http://y", "ftp:z"}, record);
  first.Run(0);
  // Once the main window is known, both addresses go to it, the last to window 5.
  first.SetMainWindow(5);
  first.Run(1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].first, 5u);

  // A second start hands definition and colour files over when asked to.
  sent.clear();
  // With file sending on, the definition and colour files are forwarded in order before the
  // address, and the text file is skipped.
  StartArgumentSender withFiles({"/home/u/news.NUD", "/home/u/notes.txt", "/home/u/skin.nc2", "http://x"}, record);
  withFiles.SetSendFiles(true);
  withFiles.SetOtherInstance(77);
  withFiles.Run(0);
  withFiles.Run(1);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].second, BuildHandoffPayload("/home/u/news.NUD"));
  EXPECT_EQ(sent[1].second, BuildHandoffPayload("/home/u/skin.nc2"));

  // A second start whose Handle file named nothing delivers nothing.
  sent.clear();
  // With neither another copy nor a main window set, nothing is sent.
  StartArgumentSender lost({"http://x"}, record);
  lost.Run(0);
  lost.Run(1);
  EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace lumetra
