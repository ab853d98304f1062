/*
 * Turns the program's argument list into a CommandLine, reading left to right and stopping at the
 * first error. TakeValue recognizes both forms of a valued option and may move the shared index
 * past the value. Anything not shaped like an option goes into the arguments, and an option after
 * an address is still read as an option unless "--" came before it. The three text functions give
 * the fixed help and version output.
 */
#include "app/command_line.h"

namespace lumetra {
namespace {

// Options that take a value, written "--name VALUE" or "--name=VALUE".
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               std::string& error) {
  const std::string& arg = args[i];
  if (arg == name) {
    // A missing or empty next element is an error; true is still returned so the caller tries no
    // other option and the loop ends on the error.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = "option " + name + " needs an argument";
      return true;
    }
    // Advancing the index keeps the value from being read again as an argument: for {"--data-dir",
    // "/x", "a"} the index goes from 0 to 1, the loop's step brings it to 2, and "a" becomes an
    // argument.
    value = args[++i];
    return true;
  }
  // A prefix test, so "--data-dirx" matches neither form and falls through.
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    if (value.empty()) error = "option " + name + " needs an argument";
    return true;
  }
  // False lets the caller try the next option.
  return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size() && cl.error.empty(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option, but "-5" is read as an option and fails as unknown.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      cl.arguments.push_back(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      optionsEnded = true;
    } else if (TakeValue(args, i, "--data-dir", value, cl.error)) {
      cl.dataFolder = value;
    } else if (TakeValue(args, i, "--fetch-once", value, cl.error)) {
      cl.fetchOnce = value;
    } else if (arg == "--console") {
      cl.console = true;
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else if (arg == "--version" || arg == "-V") {
      cl.version = true;
    } else {
      cl.error = "unknown option " + arg;
    }
  }
  // Any --fetch-once, whatever its value, rules out addresses and files.
  if (cl.error.empty() && cl.fetchOnce && !cl.arguments.empty())
    cl.error = "--fetch-once takes no addresses or files";
  return cl;
}

std::string UsageText() {
  return "Usage: lumetra [--data-dir DIR] [--console] [ADDRESS|FILE.NUD|FILE.NCD ...]\n"
         "       lumetra [--data-dir DIR] --fetch-once N\n"
         "       lumetra --help | --version\n"
         "  --data-dir DIR   keep data files in DIR (also LUMETRA_DATA_DIR)\n"
         "  --console        print the headlines in the terminal instead of showing bars\n"
         "                   (also without a display)\n"
         "  --fetch-once N   fetch definition N into its page cache and print \"changed\"\n"
         "                   or \"unchanged\" (exit code 1 or 0; 2 and \"error: ...\" on trouble)\n"
         "  --version        print the version and end\n"
         "Addresses (http:, https:, ftp:, file:) open in the browser, through the copy of\n"
         "Lumetra that runs already; .NUD and .NCD files are imported, also by that copy.\n";
}

std::string VersionText() { return std::string("lumetra ") + LUMETRA_VERSION + "\n"; }

}  // namespace lumetra
