#pragma once
// Plug-ins: shared objects in sub-folders of the data folder's "plugin"
// folder, each described by a "descript.txt" beside it. Each contributes one
// news definition whose headlines the library produces from the page cache.
// Registration (at every bar creation) creates or updates those definitions;
// the library itself runs in the helper process lumetra-plugin-host
// (plugin_runner.h).
#include <optional>
#include <string>

#include "definitions/news_definition.h"

namespace lumetra {

inline constexpr char kPluginFolderName[] = "plugin";
inline constexpr char kPluginDescriptionFile[] = "descript.txt";

// The keys of one "descript.txt" (program text, trimmed).
struct PluginDescription {
  std::string dllName;  // "dllname,": the library, relative to the file's folder
  std::string name;     // "name,": the definition's Title
  std::string url;      // "url,": the page fetched for it
  std::string openUrl;  // "openurl,": the address of every headline
  bool Complete() const { return !dllName.empty() && !name.empty() && !url.empty(); }
};

// Reads "descript.txt": a key counts at the start of a line (after blanks),
// in any case, and the value is the rest of the line. Reading stops at the
// end or at the third empty line. Nothing when the file cannot be read.
std::optional<PluginDescription> ReadPluginDescription(const std::string& path);

// The data folder's "plugin" folder.
std::string PluginFolder();

// RegisterPlugin: reads the "descript.txt" at `descriptPath` (inside
// `pluginFolder`) and creates or updates its definition in `list`. Nothing
// happens for an empty list, a missing file or key, or a library whose path
// leaves the plug-in folder or does not fit the definition. Returns the
// definition's index, or -1.
int RegisterPlugin(TIPlist5& list, const std::string& pluginFolder, const std::string& descriptPath);

// RegisterPlugins: every "descript.txt" under `pluginFolder` (links to other
// folders are not followed; depth and count are bounded). Returns how many
// were registered.
int RegisterPlugins(TIPlist5& list, const std::string& pluginFolder);

// The library of plug-in definition `d` (its StartMarker below the plug-in
// folder), as a real path; nothing when it is not a plug-in definition, the
// file is missing, or its path leads out of the plug-in folder (a definition
// file from elsewhere must not make the program load any library it names).
std::optional<std::string> PluginLibraryPath(const NewsDefinition& d, const std::string& pluginFolder);

// The version text a plug-in library gave at its last call in this run,
// kept by the library (the definition's StartMarker) so that it stays with
// its definition when the list is reordered; empty before the first call.
std::string PluginVersion(const NewsDefinition& d);
void RememberPluginVersion(const NewsDefinition& d, std::string version);

}  // namespace lumetra
