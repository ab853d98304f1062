#pragma once
// Where the files that come with the program are. A build run from its folder
// keeps them beside the executable ("data/", helper programs in the same
// folder); an installed program finds them in the standard layout,
// <prefix>/share/lumetra and <prefix>/libexec/lumetra.
#include <string>

namespace lumetra {

// The folder of the shipped data (default definitions and colours, demo
// feed, manual, sounds): "<program>/data" when it exists, else
// "<program>/../share/lumetra" when that exists, else "<program>/data".
std::string ShippedDataFolder(const std::string& programFolder);

// A helper program of the project: beside the executable when it is there,
// else in "<program>/../libexec/lumetra".
std::string HelperProgramPath(const std::string& programFolder, const std::string& name);

// The program runs from an installed layout (its data is not beside it): the
// package, not the program, makes its file types known to the desktop.
bool InstalledLayout(const std::string& programFolder);

}  // namespace lumetra
