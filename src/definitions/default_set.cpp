/*
 * Reads the shipped text lists of definitions and colour sets into the program's record lists, and
 * decides at start-up and shutdown whether each data file is loaded, replaced by those defaults or
 * left alone. ParseBlocks splits the text into bracketed blocks of key/value pairs and keeps each
 * pair's line number. ParseDefaultDefinitions and ParseDefaultColourSets turn each block into one
 * record. A block is left out whole at its first bad value, and the reason goes into `errors`. The
 * start-up functions note each data file as loaded, absent or refused, and the shutdown savers
 * check that note so a refused file is not written over.
 */
#include "definitions/default_set.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>

#include "core/data_files.h"
#include "core/shipped_files.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so a CRLF line loses its '\r' once the
// caller has split on '\n'.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One bracketed section; `lines[i]` is the line number of `values[i]`, kept parallel so an error
// can point at the exact line, and `line` is the header's own line.
struct Block {
  int line = 0;
  std::string name;  // the text in brackets
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<int> lines;
};

// "[name]" starts a block; "key = value" lines fill it; "#" starts a comment
// line.
std::vector<Block> ParseBlocks(std::string_view text, std::vector<std::string>& errors) {
  std::vector<Block> blocks;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // With no '\n' left, substr(0, npos) takes the rest and `text` becomes empty, so a last line
    // without a newline is still read and ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines are counted too, so the numbers in messages match the line numbers
    // an editor shows.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // A header needs both brackets after trimming; "[a" falls through to the key = value check
    // and, having no '=', is reported.
    if (line.front() == '[' && line.back() == ']') {
      // The inner name is trimmed, so "[ Foo ]" names "Foo"; "[]" gives an empty name, which both
      // parsers refuse.
      blocks.push_back({number, std::string(Trim(line.substr(1, line.size() - 2))), {}, {}});
      continue;
    }
    size_t eq = line.find('=');
    // Lines before the first header belong to no block and are reported rather than dropped
    // silently.
    if (blocks.empty() || eq == std::string_view::npos) {
      errors.push_back("line " + std::to_string(number) + ": expected \"[name]\" or \"key = value\"");
      continue;
    }
    blocks.back().values.emplace_back(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
    blocks.back().lines.push_back(number);
  }
  return blocks;
}

// from_chars must consume the whole text and does not skip spaces or accept '+', so "12x", " 5"
// and "+5" fail while "-1" passes; `out` is untouched on failure.
bool ToInt(const std::string& text, int low, int high, int& out) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

// Exactly three integers 0–255 separated by commas, spaces allowed around each; the third part
// runs to the end, so "1,2,3,4" fails on "3,4". "255, 128, 0" gives Rgb 0x000080FF.
bool ToColour(const std::string& text, uint32_t& out) {
  int rgb[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t comma = i < 2 ? text.find(',', start) : text.size();
    if (comma == std::string::npos) return false;
    if (!ToInt(std::string(Trim(std::string_view(text).substr(start, comma - start))), 0, 255, rgb[i])) return false;
    start = comma + 1;
  }
  out = Rgb(rgb[0], rgb[1], rgb[2]);
  return true;
}

// Names match exactly and with case; several aliases share a code, and -1 makes the caller refuse
// the line.
int EncodingCode(const std::string& name) {
  static const std::map<std::string, int> codes = {{"Shift_JIS", 0}, {"EUC-JP", 1},   {"EUC", 1},
                                                   {"ISO-2022-JP", 2}, {"JIS", 2},    {"UTF-8", 3},
                                                   {"UTF-16LE", 4},   {"Unicode", 4}};
  auto it = codes.find(name);
  return it == codes.end() ? -1 : it->second;
}

// Stores `utf8` in a record field; false when it does not fit or cannot be
// written in Shift_JIS.
template <size_t N>
bool SetUtf8Field(char (&field)[N], const std::string& utf8) {
  // Converting back must reproduce the UTF-8 text, so text that does not survive the round trip
  // through Shift_JIS is refused rather than stored altered; N - 1 leaves room for the terminator.
  const std::string text = SJ(utf8);
  if (text.size() > N - 1 || platform::SjisToUtf8(text) != utf8) return false;
  SetFieldText(field, text);
  return true;
}

std::string FileAddress(const std::string& path) { return "file://" + path; }

}  // namespace

// Each block starts from DefaultDefinition(list.Count), the defaults for the position it would
// take, and takes its title from the block name.
bool ParseDefaultDefinitions(std::string_view text, const std::string& shippedFolder, TIPlist5& list,
                             std::vector<std::string>& errors) {
  // Counting from the current size means errors already in the vector do not make this call fail;
  // block-parsing errors do.
  const size_t before = errors.size();
  for (const Block& block : ParseBlocks(text, errors)) {
    NewsDefinition d = DefaultDefinition(list.Count);
    // An empty block name fails even though it converts.
    bool ok = SetUtf8Field(d.Title, block.name) && !block.name.empty();
    std::string problem = ok ? "" : "title missing, too long or not writable in Shift_JIS";
    bool hasAddress = false, hasCategory = false;
    // The loop stops at the first failure, so only one problem per block is reported.
    for (size_t i = 0; i < block.values.size() && ok; ++i) {
      // Named references, not structured bindings: the lambda below uses
      // `value`, which clang 14 cannot capture from a binding.
      const std::string& key = block.values[i].first;
      const std::string& value = block.values[i].second;
      int number = 0;
      // Flags accept only 0 or 1; a bad value is still written to the field, but the block is then
      // dropped whole.
      auto flag = [&](uint8_t& field) {
        ok = ToInt(value, 0, 1, number);
        field = static_cast<uint8_t>(number);
      };
      if (key == "url") {
        ok = SetUtf8Field(d.Url, value);
        // Both "url" and "local" set d.Url, so the last of them in the block wins.
        hasAddress = ok;
      } else if (key == "local") {
        const std::string path = platform::JoinPath(shippedFolder, value);
        // Any value containing ".." is refused, so a local entry cannot climb out of the shipped
        // folder by a relative path; the file must exist before its address is built.
        ok = value.find("..") == std::string::npos && platform::FileExists(path) &&
             SetUtf8Field(d.Url, FileAddress(path));
        hasAddress = ok;
        if (!ok) problem = "shipped file " + path + " missing or its address too long";
      } else if (key == "main_url") {
        ok = SetUtf8Field(d.MainUrl, value);
      } else if (key == "category") {
        // A known category name is tried first, then a plain number 0–255.
        int code = CategoryCode(SJ(value));
        ok = code >= 0 || ToInt(value, 0, 255, code);
        d.Category = static_cast<uint8_t>(code);
        hasCategory = ok;
      } else if (key == "start") {
        ok = SetUtf8Field(d.StartMarker, value);
      } else if (key == "end") {
        ok = SetUtf8Field(d.EndMarker, value);
      } else if (key == "start_tag") {
        // Tag names must be known to the tag tables; an index of -1 refuses the line.
        int index = StartTagIndex(value);
        ok = index >= 0;
        d.StartTag = static_cast<uint8_t>(index);
      } else if (key == "end_tag") {
        int index = EndTagIndex(value);
        ok = index >= 0;
        d.EndTag = static_cast<uint8_t>(index);
      } else if (key == "encoding") {
        int code = EncodingCode(value);
        ok = code >= 0;
        d.Encoding = static_cast<uint8_t>(code);
      } else if (key == "group") {
        ok = ToInt(value, -1000000, 1000000, number);
        d.GroupId = number;
      } else if (key == "min_chars") {
        ok = ToInt(value, 0, 255, number);
        d.MinChars = static_cast<uint8_t>(number);
      } else if (key == "rss") {
        flag(d.Rss);
      } else if (key == "patrol") {
        flag(d.Patrol);
      } else if (key == "menu") {
        flag(d.ShowInMenu);
      } else if (key == "favourite") {
        flag(d.Favourite);
      } else if (key == "always_fetch") {
        flag(d.AlwaysFetch);
      } else if (key == "cookie") {
        flag(d.UseCookie);
      } else if (key == "board") {
        flag(d.BoardMode);
      } else {
        ok = false;
        problem = "unknown key \"" + key + "\"";
      }
      // The generic message is used only when the branch gave no reason of its own; either way the
      // failing line's number is put in front.
      if (!ok && problem.empty()) problem = "bad value for \"" + key + "\": " + value;
      if (!ok) problem = "line " + std::to_string(block.lines[i]) + ": " + problem;
    }
    // A block whose lines were all valid is still refused without an address ("url" or "local")
    // and a category.
    if (ok && (!hasAddress || !hasCategory)) {
      ok = false;
      problem = "no address or no category";
    }
    if (!ok) {
      errors.push_back("definition \"" + block.name + "\" (line " + std::to_string(block.line) + ") left out: " + problem);
      continue;
    }
    // Only a fully checked block is appended, so a refused block leaves no partial record.
    list.Append(d);
  }
  return errors.size() == before;
}

bool ParseDefaultColourSets(std::string_view text, TIPlist6& list, std::vector<std::string>& errors) {
  const size_t before = errors.size();
  for (const Block& block : ParseBlocks(text, errors)) {
    int slot = -1;
    bool ok = !block.name.empty();
    std::string problem = "name missing";
    // Defaults of a new set, then the block's values.
    TIPlist6 scratch;
    scratch.NewColourSet(0);
    ColourSet set = scratch.Item(0);
    if (ok) {
      const std::string name = SJ(block.name);
      // The same round-trip rule as SetUtf8Field; the 81-byte Name takes at most 80 bytes plus the
      // terminator.
      ok = name.size() < sizeof set.Name && platform::SjisToUtf8(name) == block.name;
      SetFieldText(set.Name, name);
      problem = "name too long or not writable in Shift_JIS";
    }
    for (size_t i = 0; i < block.values.size() && ok; ++i) {
      // Named references, not structured bindings: the lambda below uses
      // `value`, which clang 14 cannot capture from a binding.
      const std::string& key = block.values[i].first;
      const std::string& value = block.values[i].second;
      int number = 0;
      if (key == "slot") {
        // The slot must be 0–255, and a block with no slot line is refused below.
        ok = ToInt(value, 0, 255, slot);
      } else if (key == "style") {
        ok = ToInt(value, 0, 3, number);
        set.Style = number;
      } else if (key == "metallic") {
        ok = ToInt(value, 0, 1, number);
        set.Metallic = static_cast<uint8_t>(number);
      } else if (key == "metallic_percent") {
        ok = ToInt(value, 1, 100, number);
        set.MetallicPercent = number;
      } else if (key == "effect") {
        ok = ToInt(value, 0, 3, number);
        set.Effect = static_cast<uint8_t>(number);
      } else if (key == "back_lit") {
        ok = ToColour(value, set.BackLit);
      } else if (key == "back_unlit") {
        ok = ToColour(value, set.BackUnlit);
      } else if (key == "news_colour1") {
        ok = ToColour(value, set.NewsColour1);
      } else if (key == "news_colour2") {
        ok = ToColour(value, set.NewsColour2);
      } else {
        // An unknown key refuses the block; the message names the key and its value.
        ok = false;
      }
      if (!ok) problem = "line " + std::to_string(block.lines[i]) + ": bad \"" + key + "\" = " + value;
    }
    if (ok && slot < 0) {
      ok = false;
      problem = "no slot";
    }
    if (!ok) {
      errors.push_back("colour set \"" + block.name + "\" (line " + std::to_string(block.line) + ") left out: " + problem);
      continue;
    }
    while (list.Count <= slot) list.NewColourSet(list.Count++);
    // Slots past the end are first filled with default sets; with Count 30 and slot 32, defaults
    // go to 30, 31 and 32 and then 32 is replaced. A slot inside the list replaces what is there,
    // so a later block for the same slot wins.
    list.Item(slot) = set;
  }
  return errors.size() == before;
}

namespace {
std::string ShippedFile(const std::string& programFolder, const char* name) {
  return platform::JoinPath(ShippedDataFolder(programFolder), name);
}

void Report(const std::string& what, const std::vector<std::string>& errors) {
  for (const std::string& e : errors) std::fprintf(stderr, "lumetra: %s: %s\n", what.c_str(), e.c_str());
}
}  // namespace

// Any definitions already in the list are discarded first.
bool InstallDefaultDefinitions(TIPlist5& list, const std::string& programFolder, const std::string& path) {
  const std::string source = ShippedFile(programFolder, kDefaultDefinitionsFile);
  auto text = platform::ReadWholeFile(source);
  if (!text) {
    std::fprintf(stderr, "lumetra: the default definition set %s is missing\n", source.c_str());
    return false;
  }
  list.Count = 0;
  std::vector<std::string> errors;
  // Bad blocks are only reported; the install counts as done when at least one definition survives
  // and the file is written.
  ParseDefaultDefinitions(*text, ShippedDataFolder(programFolder), list, errors);
  Report(source, errors);
  if (list.Count == 0) return false;
  // Bar 0 starts on the second definition (a lower index is repaired to 1).
  list.CurrentIndex = 1;
  return list.SaveDefinitions(path);
}

void InstallDefaultColourSets(TIPlist6& list, const std::string& programFolder, uint32_t buttonFace) {
  // The presets come first and the shipped file then overwrites or extends their slots; a missing
  // shipped file leaves just the presets, with no message.
  list.BuildPresetColourSets(buttonFace);
  const std::string source = ShippedFile(programFolder, kDefaultColoursFile);
  if (auto text = platform::ReadWholeFile(source)) {
    std::vector<std::string> errors;
    ParseDefaultColourSets(*text, list, errors);
    Report(source, errors);
  }
}

void LoadDefinitionsAtStart(const std::string& dataFolder, const std::string& programFolder) {
  TIPlist5& list = NewsList();
  const std::string path = platform::JoinPath(dataFolder, kDefinitionsFile);
  // A first start is decided by the file's absence alone; whether installing the default set
  // succeeds is not checked here.
  if (!platform::PathExists(path)) {
    NoteDataFileAbsent(path);
    InstallDefaultDefinitions(list, programFolder, path);
    return;
  }
  if (list.LoadDefinitions(path)) {
    NoteDataFileLoaded(path);
    return;
  }
  // The list stays empty, as the format wants; the file stays as it is.
  const std::string backup = platform::JoinPath(dataFolder, kDefinitionsBackupFile);
  // The backup is only tested for whether it would load, so the note can tell whether recovery is
  // possible; nothing is restored here.
  NoteDataFileRefused({path, backup, TIPlist5::FileLoads(backup)});
}

void LoadColourSetsAtStart(const std::string& dataFolder, const std::string& programFolder, uint32_t buttonFace) {
  TIPlist6& list = ColourList();
  const std::string path = platform::JoinPath(dataFolder, kColoursFile);
  const ColourLoad loaded = list.LoadColourSets(path);
  if (loaded == ColourLoad::Loaded) {
    NoteDataFileLoaded(path);
    return;
  }
  // The presets, with the shipped sets that carry the names new bars look for.
  InstallDefaultColourSets(list, programFolder, buttonFace);
  // The second check of the path means only a file that is truly absent is written at once; an
  // unreadable or refused file is noted instead, so shutdown will not save over it.
  if (loaded == ColourLoad::Missing && !platform::PathExists(path)) {
    NoteDataFileAbsent(path);
    list.SaveColourSets(path);
    return;
  }
  const std::string backup = platform::JoinPath(dataFolder, kColoursBackupFile);
  // A separate list is used so that testing the backup does not replace the sets just installed.
  TIPlist6 probe;
  NoteDataFileRefused({path, backup, probe.LoadColourSets(backup) == ColourLoad::Loaded});
}

bool SaveDefinitionsAtShutdown(const std::string& dataFolder) {
  TIPlist5& list = NewsList();
  const std::string path = platform::JoinPath(dataFolder, kDefinitionsFile);
  // A file that did not load is kept for recovery; an empty list is not
  // written where there was no file, which lets the next start install the
  // default set.
  if (DataFileRefused(path) || (list.Count == 0 && !platform::PathExists(path))) return false;
  return list.SaveDefinitions(path);
}

void SaveColourSetsAtShutdown(const std::string& dataFolder) {
  const std::string path = platform::JoinPath(dataFolder, kColoursFile);
  // Otherwise the list is always saved, including after a first start.
  if (DataFileRefused(path)) return;
  ColourList().SaveColourSets(path);
}

}  // namespace lumetra
