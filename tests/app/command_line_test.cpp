/*
 * Runs a table of argument lists through ParseCommandLine and compares the error text, and for
 * accepted lists also the data folder and the leftover arguments. After the table, the version,
 * help, console and fetch-once values are checked one by one.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

TEST(CommandLine, OptionsArgumentsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
    std::string dataFolder;
    std::vector<std::string> arguments;
  };
  // Covers "--" ending the options, a lone "-" taken as an argument, "--data-dir=" with an empty
  // value counted as missing, and --fetch-once refusing addresses.
  const Case cases[] = {
      {{}, "", "", {}},
      {{"--data-dir", "/d", "http://a.example/"}, "", "/d", {"http://a.example/"}},
      {{"--data-dir=/d", "x.NUD"}, "", "/d", {"x.NUD"}},
      {{"--", "--looks-like-an-option.NUD"}, "", "", {"--looks-like-an-option.NUD"}},
      {{"-"}, "", "", {"-"}},
      {{"--versoin"}, "unknown option --versoin", "", {}},
      {{"-x"}, "unknown option -x", "", {}},
      {{"--data-dir"}, "option --data-dir needs an argument", "", {}},
      {{"--data-dir="}, "option --data-dir needs an argument", "", {}},
      {{"--fetch-once"}, "option --fetch-once needs an argument", "", {}},
      {{"--fetch-once", "3", "http://a.example/"}, "--fetch-once takes no addresses or files", "", {}},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    // Failures are labelled by the first argument, or "(none)".
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    EXPECT_EQ(cl.error, c.error);
    // For a rejected list, only the error text is compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(cl.dataFolder, c.dataFolder);
    EXPECT_EQ(cl.arguments, c.arguments);
  }
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  EXPECT_TRUE(ParseCommandLine({"-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"--console"}).console);
  EXPECT_EQ(ParseCommandLine({"--fetch-once=7"}).fetchOnce, "7");
}

}  // namespace
}  // namespace lumetra
