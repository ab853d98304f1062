#pragma once
// The program's command line: options first, then addresses and files.
// Unknown options and options missing their argument are errors, so a typing
// slip never starts the program with something else than the user meant.
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

struct CommandLine {
  std::string dataFolder;              // --data-dir DIR
  std::vector<std::string> arguments;  // addresses and files, as given (UTF-8)
  bool help = false;
  bool version = false;
  bool console = false;
  std::optional<std::string> fetchOnce;  // --fetch-once N
  std::string error;                     // non-empty: what was wrong (English, for stderr)
};

// "--" ends the options; a lone "-" is an argument.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string UsageText();
// The text of --version.
std::string VersionText();

}  // namespace lumetra
